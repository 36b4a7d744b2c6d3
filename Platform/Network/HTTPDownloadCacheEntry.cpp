// The text form of a cache entry's head.
#include "Platform/Network/HTTPDownloadCache.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// The first line of every head: fromText refuses any text whose first line differs, so a head in
// another form is never read as an entry.
constexpr std::string_view kMagic = "HTTPDownloadCache 1";

// "%.17g" prints enough significant digits for strtod to read back the same double, and 40
// characters hold the longest such text with its sign and exponent.
std::string numberText(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// A number only when the whole text is one finite number: "12.5" gives 12.5, while "12.5s", "inf"
// and "" give none.
std::optional<double> numberOf(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

}  // namespace

// The head is the magic line, then URL, Status, Stored and Expires as "key: value" lines ended by
// "\n", an empty line, and the answer's header lines, each ended by "\r\n"; fromText reads this
// form back.
std::string HTTPCacheEntryInfo::text() const {
    std::string text(kMagic);
    text += "\nURL: " + url;
    text += "\nStatus: " + std::to_string(statusCode);
    text += "\nStored: " + numberText(storedTime);
    text += "\nExpires: " + (expiryTime ? numberText(*expiryTime) : std::string("never"));
    text += "\n\n";
    for (const auto& [name, value] : headers) text += name + ": " + value + "\r\n";
    return text;
}

std::optional<HTTPCacheEntryInfo> HTTPCacheEntryInfo::fromText(std::string_view text) {
    // Takes one line off the front of text, without its "\n" and any trailing "\r"; a last line
    // with no "\n" is still returned, and nothing is returned once text is empty.
    auto nextLine = [&text]() -> std::optional<std::string> {
        if (text.empty()) return std::nullopt;
        size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    };
    if (nextLine() != kMagic) return std::nullopt;
    HTTPCacheEntryInfo entry;
    bool hasURL = false, hasStatus = false, hasStored = false, hasExpires = false;
    // Each of the four keys must come exactly once, in any order; a repeated or unknown key, a
    // line without ": ", or text that ends before the empty line refuses the whole head.
    for (;;) {
        std::optional<std::string> line = nextLine();
        if (!line) return std::nullopt;
        if (line->empty()) break;
        size_t colon = line->find(": ");
        if (colon == std::string::npos) return std::nullopt;
        std::string key = line->substr(0, colon);
        std::string value = line->substr(colon + 2);
        if (key == "URL" && !hasURL) {
            entry.url = value;
            hasURL = true;
        } else if (key == "Status" && !hasStatus) {
            // At most three digits keeps stoi from overflowing or throwing: "200" gives 200, while
            // "-1" and "2000" are refused.
            if (value.empty() || value.size() > 3 || value.find_first_not_of("0123456789") != std::string::npos) {
                return std::nullopt;
            }
            entry.statusCode = std::stoi(value);
            hasStatus = true;
        } else if (key == "Stored" && !hasStored) {
            std::optional<double> stored = numberOf(value);
            if (!stored) return std::nullopt;
            entry.storedTime = *stored;
            hasStored = true;
        } else if (key == "Expires" && !hasExpires) {
            // "never" leaves expiryTime empty, the form that text() writes for an entry with no
            // expiry.
            if (value != "never") {
                entry.expiryTime = numberOf(value);
                if (!entry.expiryTime) return std::nullopt;
            }
            hasExpires = true;
        } else {
            return std::nullopt;
        }
    }
    if (!hasURL || !hasStatus || !hasStored || !hasExpires) return std::nullopt;
    // Only the lines after the empty line remain in text; the parser stops at its first empty line
    // or when it refuses a field past its limit.
    entry.headers = HTTPHeaderParser::parse(text).fields();
    return entry;
}
