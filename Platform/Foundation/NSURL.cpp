#include "Platform/Foundation/NSURL.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Foundation/NSNumber.h"

K_DEFINE_CLASS(NSURL)

bool NSURL::isFileURL() const { return scheme_ && scheme_->caseInsensitiveCompare(ns("file")) == NSOrderedSame; }

namespace {

bool isUnreserved(unsigned char c) { return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~'; }

// Characters that may stand in a URL as they are: unreserved, reserved and the percent sign.
bool isURLCharacter(unsigned char c) {
    return isUnreserved(c) || std::strchr(":/?#[]@!$&'()*+,;=%", c) != nullptr;
}

Ref<NSString> text(std::string_view s) { return NSString::fromUTF8(std::string(s)); }

}  // namespace

std::string NSURL::percentEncode(std::string_view s, std::string_view allowed) {
    static const char hex[] = "0123456789ABCDEF";
    bool kept[256] = {};
    for (int c = 0; c < 256; ++c) kept[c] = isUnreserved(static_cast<unsigned char>(c));
    for (char c : allowed) kept[static_cast<unsigned char>(c)] = true;
    std::string out;
    out.reserve(s.size() + s.size() / 2);
    for (unsigned char c : s) {
        if (kept[c]) {
            out += static_cast<char>(c);
        } else {
            const char escape[3] = {'%', hex[c >> 4], hex[c & 15]};
            out.append(escape, 3);
        }
    }
    return out;
}

namespace {

// The bytes that the escapes stand for; false when an escape is malformed.
bool percentDecodeBytes(std::string_view s, std::string& out) {
    auto hexValue = [](char c) {
        return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    };
    out.clear();
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            return false;
        }
        out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
        i += 2;
    }
    return true;
}

}  // namespace

Ref<NSString> NSURL::percentDecode(std::string_view s) {
    std::string out;
    return percentDecodeBytes(s, out) ? NSString::stringWithUTF8String(out) : nullptr;
}

namespace {

// The five parts of a URL reference as they stand in its text (RFC 3986 section 3). A part that is absent
// differs from an empty one: "http://a/b?" has an empty query, "http://a/b" none.
struct URLReference {
    std::optional<std::string_view> scheme, authority, query, fragment;
    std::string_view path;
};

// false when the text before the first ":" (ahead of any "/") is not a valid scheme.
bool splitReference(std::string_view rest, URLReference& parts) {
    if (size_t hash = rest.find('#'); hash != std::string_view::npos) {
        parts.fragment = rest.substr(hash + 1);
        rest = rest.substr(0, hash);
    }
    if (size_t question = rest.find('?'); question != std::string_view::npos) {
        parts.query = rest.substr(question + 1);
        rest = rest.substr(0, question);
    }
    size_t colon = rest.find(':');
    size_t slash = rest.find('/');
    if (colon != std::string_view::npos && (slash == std::string_view::npos || colon < slash) && colon > 0) {
        std::string_view scheme = rest.substr(0, colon);
        if (!std::isalpha(static_cast<unsigned char>(scheme[0]))) return false;
        for (unsigned char c : scheme) {
            if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
        }
        parts.scheme = scheme;
        rest = rest.substr(colon + 1);
    }
    if (rest.starts_with("//")) {
        rest = rest.substr(2);
        size_t end = rest.find('/');
        parts.authority = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    }
    parts.path = rest;
    return true;
}

// Drops the last segment of the output and the "/" before it (RFC 3986 section 5.2.4, steps C and D).
void removeLastSegment(std::string& output) {
    size_t slash = output.rfind('/');
    output.erase(slash == std::string::npos ? 0 : slash);
}

// remove_dot_segments of RFC 3986 section 5.2.4: "." and ".." segments of a path are resolved, ".." never
// climbing above the root.
std::string removeDotSegments(std::string_view input) {
    std::string output;
    output.reserve(input.size());
    while (!input.empty()) {
        if (input.starts_with("../")) {
            input.remove_prefix(3);
        } else if (input.starts_with("./") || input.starts_with("/./")) {
            input.remove_prefix(2);
        } else if (input == "/.") {
            input = "/";
        } else if (input.starts_with("/../")) {
            input.remove_prefix(3);
            removeLastSegment(output);
        } else if (input == "/..") {
            input = "/";
            removeLastSegment(output);
        } else if (input == "." || input == "..") {
            input = {};
        } else {
            size_t end = std::min(input.find('/', 1), input.size());
            output.append(input.substr(0, end));
            input.remove_prefix(end);
        }
    }
    return output;
}

// The target of a reference against a base (RFC 3986 sections 5.2.2 and 5.2.3), as a strict parser: a
// reference with a scheme stands alone even when the scheme is the base's ("http:g" gives "http:g").
std::string resolveReference(const URLReference& base, const URLReference& reference) {
    URLReference target;
    std::string path;
    if (reference.scheme) {
        target = reference;
        path = removeDotSegments(reference.path);
    } else {
        target.scheme = base.scheme;
        if (reference.authority) {
            target.authority = reference.authority;
            path = removeDotSegments(reference.path);
            target.query = reference.query;
        } else {
            target.authority = base.authority;
            if (reference.path.empty()) {
                path = base.path;
                target.query = reference.query ? reference.query : base.query;
            } else {
                if (reference.path.starts_with('/')) {
                    path = reference.path;
                } else if (base.authority && base.path.empty()) {
                    path = "/" + std::string(reference.path);
                } else {
                    size_t slash = base.path.rfind('/');
                    path = std::string(base.path.substr(0, slash == std::string_view::npos ? 0 : slash + 1));
                    path += reference.path;
                }
                path = removeDotSegments(path);
                target.query = reference.query;
            }
        }
        target.fragment = reference.fragment;
    }
    // Recomposed (section 5.3) so that the text parses back to the same parts: a path that begins with
    // "//" without an authority would read as one, and a first segment with ":" without a scheme as a
    // scheme (section 4.2).
    std::string result;
    if (target.scheme) result.append(*target.scheme).append(":");
    if (target.authority) {
        result.append("//").append(*target.authority);
    } else if (path.starts_with("//")) {
        result += "/.";
    } else if (!target.scheme && path.find(':') < path.find('/')) {
        result += "./";
    }
    result += path;
    if (target.query) result.append("?").append(*target.query);
    if (target.fragment) result.append("#").append(*target.fragment);
    return result;
}

}  // namespace

bool NSURL::parse(const std::string& s) {
    for (unsigned char c : s) {
        if (!isURLCharacter(c)) return false;
    }
    // Every "%" starts an escape of two hexadecimal digits, and a fragment holds no further "#".
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '%' && (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
                            !std::isxdigit(static_cast<unsigned char>(s[i + 2])))) {
            return false;
        }
    }
    if (size_t first = s.find('#'); first != std::string::npos && s.find('#', first + 1) != std::string::npos) {
        return false;
    }
    URLReference parts;
    if (!splitReference(s, parts)) return false;
    if (parts.fragment) fragment_ = text(*parts.fragment);
    if (parts.query) query_ = text(*parts.query);
    if (parts.scheme) scheme_ = text(*parts.scheme);
    if (parts.authority) {
        std::string_view authority = *parts.authority;
        size_t at = authority.rfind('@');
        if (at != std::string_view::npos) {
            std::string_view userInfo = authority.substr(0, at);
            authority = authority.substr(at + 1);
            size_t split = userInfo.find(':');
            user_ = percentDecode(userInfo.substr(0, split));
            if (split != std::string_view::npos) password_ = percentDecode(userInfo.substr(split + 1));
        }
        std::string_view host = authority;
        size_t portColon = authority.rfind(':');
        size_t bracket = authority.rfind(']');
        if (portColon != std::string_view::npos && (bracket == std::string_view::npos || portColon > bracket)) {
            std::string_view port = authority.substr(portColon + 1);
            host = authority.substr(0, portColon);
            if (!port.empty()) {
                for (char c : port) {
                    if (!std::isdigit(static_cast<unsigned char>(c))) return false;
                }
                if (port.size() > 9) return false;
                port_ = NSNumber::numberWithInteger(std::stol(std::string(port)));
            }
        }
        host_ = percentDecode(host);
    }
    rawPath_ = text(parts.path);
    return true;
}

Ref<NSURL> NSURL::URLWithString(const Ref<NSString>& string) {
    if (!string) return nullptr;
    auto url = make<NSURL>();
    if (!url->parse(string->utf8())) return nullptr;
    url->text_ = string;
    return url;
}

Ref<NSURL> NSURL::URLWithStringRelativeToURL(const Ref<NSString>& string, const Ref<NSURL>& base) {
    auto relative = URLWithString(string);
    if (!relative || !base) return relative;
    // Both texts parsed as URLs above, so they split again.
    URLReference baseParts, referenceParts;
    splitReference(base->text_->utf8(), baseParts);
    splitReference(string->utf8(), referenceParts);
    return URLWithString(NSString::fromUTF8(resolveReference(baseParts, referenceParts)));
}

Ref<NSURL> NSURL::fileURLWithPathIsDirectory(const Ref<NSString>& path, bool isDirectory) {
    if (!path) return nullptr;
    std::string encoded = percentEncode(path->utf8(), "/!$&'()*+,;=:@");
    if (isDirectory && (encoded.empty() || encoded.back() != '/')) encoded += '/';
    return URLWithString(NSString::fromUTF8("file://" + encoded));
}

Ref<NSURL> NSURL::fileURLWithPath(const Ref<NSString>& path) { return fileURLWithPathIsDirectory(path, false); }

Ref<NSString> NSURL::path() const {
    std::string_view raw = rawPath_->utf8();
    if (raw.size() > 1 && raw.back() == '/') raw.remove_suffix(1);
    // A path is bytes: those that are not UTF-8 come back as they were given (fileURLWithPath).
    std::string decoded;
    return percentDecodeBytes(raw, decoded) ? NSString::fromUTF8(std::move(decoded)) : rawPath_;
}

Ref<NSURL> NSURL::URLByAppendingPathComponent(const Ref<NSString>& component) const {
    std::string base = text_->utf8();
    size_t cut = base.find_first_of("?#");
    std::string tail = cut == std::string::npos ? std::string() : base.substr(cut);
    base = base.substr(0, cut);
    if (base.empty() || base.back() != '/') base += '/';
    base += percentEncode(component ? component->utf8() : "", "!$&'()*+,;=:@");
    return URLWithString(NSString::fromUTF8(base + tail));
}

bool NSURL::isEqualToObject(const NSObject& other) const {
    auto* url = dynamic_cast<const NSURL*>(&other);
    return url && url->text_->isEqual(text_);
}
