#include "Platform/Network/HTTPHeaders.h"

#include <algorithm>
#include <cctype>
#include <unordered_map>

#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"

K_DEFINE_CLASS(HTTPHeaders)

namespace {

char lowercase(char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); }

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return lowercase(x) == lowercase(y); });
}

// Field names hashed and compared without case, as HTTP compares them.
struct NameHash {
    size_t operator()(std::string_view name) const {
        size_t hash = 14695981039346656037ULL;  // FNV-1a
        for (char c : name) hash = (hash ^ static_cast<unsigned char>(lowercase(c))) * 1099511628211ULL;
        return hash;
    }
};
struct NameEqual {
    bool operator()(std::string_view a, std::string_view b) const { return equalsIgnoringCase(a, b); }
};

// What a text takes outside its object, counted as the C library allocates it (its header and its
// rounding to 16 bytes, at most 32 bytes more): nothing while it fits in the object.
size_t textBytes(const std::string& text) {
    static const size_t inPlace = std::string().capacity();
    return text.capacity() > inPlace ? text.capacity() + 32 : 0;
}

std::string_view trimmed(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r' || text.back() == '\n')) {
        text.remove_suffix(1);
    }
    return text;
}

// The part of the URL's text that holds the user name and password, with the "@" after them; empty
// when there is none.
std::pair<size_t, size_t> userInfoRange(const std::string& text) {
    size_t start = text.find("://");
    if (start == std::string::npos) return {0, 0};
    start += 3;
    size_t end = text.find_first_of("/?#", start);
    if (end == std::string::npos) end = text.size();
    size_t at = text.rfind('@', end == 0 ? 0 : end - 1);
    if (at == std::string::npos || at < start) return {0, 0};
    return {start, at + 1 - start};
}

// Header bytes that are not UTF-8 are read as ISO Latin 1, as HTTP's older texts are.
Ref<NSString> fieldText(const std::string& bytes) {
    if (Ref<NSString> text = NSString::stringWithUTF8String(bytes)) return text;
    return NSString::stringWithBytes(bytes.data(), bytes.size(), NSISOLatin1StringEncoding);
}

}  // namespace

Ref<HTTPHeaders> HTTPHeaders::headersWithFields(const std::vector<Field>& fields) {
    auto headers = make<HTTPHeaders>();
    std::vector<Entry>& entries = headers->entries_;
    entries.reserve(fields.size());
    headers->index_.reserve(fields.size());
    // The place of each name among the entries, found without case: a later field of a name replaces
    // the value at once, however many fields came before.
    std::unordered_map<std::string_view, size_t, NameHash, NameEqual> places;
    places.reserve(fields.size());
    for (const auto& [name, value] : fields) {
        Ref<NSString> key = fieldText(name);
        // The entries keep the key, so the text that its place is found by lives as long as the map.
        auto [place, added] = places.try_emplace(*key->stringStorage(), entries.size());
        if (added) {
            headers->index_.emplace(key.get(), entries.size());
            entries.emplace_back(std::move(key), fieldText(value));
        } else {
            entries[place->second].second = fieldText(value);
        }
    }
    // Room for more than twice the entries (most fields named a name again) is given back.
    if (entries.size() * 2 < entries.capacity()) {
        entries.shrink_to_fit();
        headers->index_.rehash(0);
    }
    return headers;
}

Ref<NSString> HTTPHeaders::headerNamed(std::string_view name) const {
    for (const Entry& entry : entries_) {
        if (equalsIgnoringCase(*entry.first->stringStorage(), name)) return std::static_pointer_cast<NSString>(entry.second);
    }
    return nullptr;
}

std::string HTTPHeaders::headerLines() const {
    std::string lines;
    for (const Entry& entry : entries_) {
        lines += *entry.first->stringStorage();
        lines += ": ";
        lines += *entry.second->stringStorage();
        lines += "\r\n";
    }
    return lines;
}

bool HTTPHeaders::isSecretField(std::string_view name) {
    // Credentials, and the cookies that stand for a signed-in session.
    for (std::string_view secret : {"Authorization", "Proxy-Authorization", "Cookie", "Set-Cookie"}) {
        if (equalsIgnoringCase(name, secret)) return true;
    }
    return false;
}

void HTTPHeaders::appendDescription(NSDescription::Text& out, int level) const {
    auto masked = NSMutableDictionary::dictionary();
    for (const Entry& entry : entries_) {
        bool secret = isSecretField(*entry.first->stringStorage());
        masked->setObjectForKey(secret ? Id(ns("***")) : entry.second, entry.first);
    }
    masked->appendDescription(out, level);
}

// ---------------------------------------------------------------------------------------------------
// HTTPHeaderParser

HTTPHeaderParser::Line HTTPHeaderParser::addLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.starts_with("HTTP/")) {
        reset();
        statusLine_ = std::string(line);
        size_t space = line.find(' ');
        if (space != std::string_view::npos) {
            std::string_view code = line.substr(space + 1, 3);
            int value = 0;
            bool digits = code.size() == 3;
            for (char c : code) {
                digits = digits && std::isdigit(static_cast<unsigned char>(c));
                value = value * 10 + (c - '0');
            }
            statusCode_ = digits ? value : 0;
        }
        return Line::Status;
    }
    if (line.empty()) {
        complete_ = true;
        return Line::End;
    }
    if (complete_) return Line::Ignored;  // trailers and stray lines after the head
    if (line.front() == ' ' || line.front() == '\t') {
        // An obsolete folded line continues the previous field's value.
        if (fields_.empty()) return Line::Ignored;
        std::string_view more = trimmed(line);
        std::string& value = fields_.back().second;
        textBytes_ -= textBytes(value);
        if (!more.empty()) {
            if (!value.empty()) value += ' ';
            value += more;
        }
        textBytes_ += textBytes(value);
        return Line::Continuation;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return Line::Ignored;
    std::string_view name = line.substr(0, colon);
    if (name.find_first_of(" \t") != std::string_view::npos) return Line::Ignored;
    if (fields_.size() >= kHTTPMaximumHeaderFields) {
        tooManyFields_ = true;
        return Line::Refused;
    }
    const HTTPHeaders::Field& field =
        fields_.emplace_back(std::string(name), std::string(trimmed(line.substr(colon + 1))));
    textBytes_ += textBytes(field.first) + textBytes(field.second);
    return Line::Field;
}

void HTTPHeaderParser::reset() {
    statusCode_ = 0;
    statusLine_.clear();
    complete_ = false;
    tooManyFields_ = false;
    fields_.clear();
    textBytes_ = 0;
}

size_t HTTPHeaderParser::heldBytes() const {
    size_t slots = fields_.capacity() > 0 ? fields_.capacity() * sizeof(HTTPHeaders::Field) + 32 : 0;
    return textBytes(statusLine_) + slots + textBytes_;
}

HTTPHeaderParser HTTPHeaderParser::parse(std::string_view text) {
    HTTPHeaderParser parser;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (parser.addLine(line) == Line::Refused || parser.isComplete() || end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return parser;
}

// ---------------------------------------------------------------------------------------------------
// URLs

Ref<NSString> HTTPMaskedURLText(const Ref<NSURL>& url) {
    if (!url) return ns("(null)");
    std::string text = url->absoluteString()->utf8();
    auto [start, length] = userInfoRange(text);
    if (length == 0) return url->absoluteString();
    bool withPassword = text.substr(start, length).find(':') != std::string::npos;
    text.replace(start, length, withPassword ? "***:***@" : "***@");
    return NSString::fromUTF8(std::move(text));
}

Ref<NSURL> HTTPURLWithoutCredentials(const Ref<NSURL>& url) {
    if (!url) return nullptr;
    std::string text = url->absoluteString()->utf8();
    auto [start, length] = userInfoRange(text);
    if (length == 0) return url;
    text.erase(start, length);
    return NSURL::URLWithString(NSString::fromUTF8(std::move(text)));
}
