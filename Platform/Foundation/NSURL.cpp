#include "Platform/Foundation/NSURL.h"

#include <cctype>
#include <cstring>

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

Ref<NSString> NSURL::percentDecode(std::string_view s) {
    auto hexValue = [](char c) {
        return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10;
    };
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '%') {
            out += s[i];
            continue;
        }
        if (i + 2 >= s.size() || !std::isxdigit(static_cast<unsigned char>(s[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
            return nullptr;
        }
        out += static_cast<char>(hexValue(s[i + 1]) * 16 + hexValue(s[i + 2]));
        i += 2;
    }
    return NSString::stringWithUTF8String(out);
}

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
    std::string_view rest = s;
    size_t hash = rest.find('#');
    if (hash != std::string_view::npos) {
        fragment_ = text(rest.substr(hash + 1));
        rest = rest.substr(0, hash);
    }
    size_t question = rest.find('?');
    if (question != std::string_view::npos) {
        query_ = text(rest.substr(question + 1));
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
        scheme_ = text(scheme);
        rest = rest.substr(colon + 1);
    }
    if (rest.starts_with("//")) {
        rest = rest.substr(2);
        size_t end = rest.find('/');
        std::string_view authority = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end);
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
    rawPath_ = text(rest);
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
    if (!relative || !base || relative->scheme_) return relative;
    std::string result = base->scheme_ ? base->scheme_->utf8() + ":" : std::string();
    if (base->host_) {
        result += "//";
        result += base->host_->utf8();
        if (base->port_) result += ":" + base->port_->description()->utf8();
    }
    const std::string& path = relative->rawPath_->utf8();
    if (!path.empty() && path[0] == '/') {
        result += path;
    } else {
        const std::string& basePath = base->rawPath_->utf8();
        result += basePath.substr(0, basePath.rfind('/') + 1) + path;
    }
    if (relative->query_) result += "?" + relative->query_->utf8();
    if (relative->fragment_) result += "#" + relative->fragment_->utf8();
    return URLWithString(NSString::fromUTF8(result));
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
    Ref<NSString> decoded = percentDecode(raw);
    return decoded ? decoded : rawPath_;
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
