#include "Platform/Network/HTTPHeaders.h"

#include <algorithm>
#include <cctype>

#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"

K_DEFINE_CLASS(HTTPHeaders)

namespace {

bool equalsIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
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
    for (const auto& [name, value] : fields) {
        Id key = fieldText(name);
        for (const Entry& entry : headers->entries_) {
            if (equalsIgnoringCase(*entry.first->stringStorage(), *key->stringStorage())) {
                key = entry.first;
                break;
            }
        }
        headers->store(key, fieldText(value), "headersWithFields");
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
        if (!more.empty()) {
            if (!value.empty()) value += ' ';
            value += more;
        }
        return Line::Continuation;
    }
    size_t colon = line.find(':');
    if (colon == std::string_view::npos || colon == 0) return Line::Ignored;
    std::string_view name = line.substr(0, colon);
    if (name.find_first_of(" \t") != std::string_view::npos) return Line::Ignored;
    fields_.emplace_back(std::string(name), std::string(trimmed(line.substr(colon + 1))));
    return Line::Field;
}

void HTTPHeaderParser::reset() {
    statusCode_ = 0;
    statusLine_.clear();
    complete_ = false;
    fields_.clear();
}

HTTPHeaderParser HTTPHeaderParser::parse(std::string_view text) {
    HTTPHeaderParser parser;
    while (!text.empty()) {
        size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        parser.addLine(line);
        if (parser.isComplete() || end == std::string_view::npos) break;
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
