#include "Platform/Foundation/NSString.h"

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstring>
#include <cwctype>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSCharacterSet.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSStringUTF.h"

K_DEFINE_CLASS(NSString)

// ---------------------------------------------------------------------------------------------------
// Reading numbers from text

namespace {

bool isSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Skips leading whitespace and returns the remaining text.
std::string_view leadingNumberText(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && isSpace(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

long long parseInteger(std::string_view s, long long minimum, long long maximum) {
    s = leadingNumberText(s);
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    long long value = 0;
    bool overflow = false;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        int digit = s[i] - '0';
        if (!overflow) {
            if (value > (LLONG_MAX - digit) / 10) {
                overflow = true;
            } else {
                value = value * 10 + digit;
            }
        }
    }
    if (overflow) return negative ? minimum : maximum;
    if (negative) value = -value;
    return std::clamp(value, minimum, maximum);
}

double parseDouble(std::string_view s) {
    s = leadingNumberText(s);
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    std::string_view rest = s.substr(i);
    if (rest.empty() || !(std::isdigit(static_cast<unsigned char>(rest[0])) || rest[0] == '.')) return 0;
    double value = 0;
    auto result = std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        value = HUGE_VAL;
    } else if (result.ec != std::errc()) {
        value = 0;
    }
    return negative ? -value : value;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// NSString

namespace {

std::string lowerASCIIOrUnicode(std::string_view s, bool upper) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = s[i];
        if (c < 0x80) {
            out += static_cast<char>(upper ? std::toupper(c) : std::tolower(c));
            ++i;
            continue;
        }
        char32_t cp = NSStringUTF::decode(s, i);
        wint_t mapped = upper ? std::towupper(static_cast<wint_t>(cp)) : std::towlower(static_cast<wint_t>(cp));
        out += NSStringUTF::fromCodePoint(static_cast<char32_t>(mapped));
    }
    return out;
}

}  // namespace

Ref<NSString> NSString::fromUTF8(std::string text) { return make<NSString>(std::move(text)); }

Ref<NSString> NSString::string() { return make<NSString>(); }

Ref<NSString> NSString::stringWithUTF8String(const char* text) {
    if (!text) return nullptr;
    return stringWithUTF8String(std::string_view(text));
}

Ref<NSString> NSString::stringWithUTF8String(std::string_view text) {
    if (!NSStringUTF::isValidUTF8(text)) return nullptr;
    return make<NSString>(std::string(text));
}

Ref<NSString> NSString::stringWithString(const Ref<NSString>& other) {
    if (!other) throw NSException(NSInvalidArgumentException, "-[NSString initWithString:]: nil argument");
    return make<NSString>(other->utf8_);
}

Ref<NSString> NSString::stringWithCharacters(const unichar* characters, NSUInteger length) {
    return make<NSString>(NSStringUTF::fromUTF16(std::u16string_view(characters, length)));
}

Ref<NSString> NSString::stringWithUTF16(std::u16string_view text) {
    return make<NSString>(NSStringUTF::fromUTF16(text));
}

Ref<NSString> NSString::stringWithData(const Ref<NSData>& data, NSStringEncoding encoding) {
    if (!data) return nullptr;
    return stringWithBytes(data->bytes(), data->length(), encoding);
}

Ref<NSString> NSString::stringWithBytes(const void* bytes, NSUInteger length, NSStringEncoding encoding) {
    const auto* p = static_cast<const unsigned char*>(bytes);
    switch (encoding) {
        case NSUTF8StringEncoding:
            return stringWithUTF8String(std::string_view(reinterpret_cast<const char*>(p), length));
        case NSASCIIStringEncoding: {
            for (NSUInteger k = 0; k < length; ++k) {
                if (p[k] >= 0x80) return nullptr;
            }
            return make<NSString>(std::string(reinterpret_cast<const char*>(p), length));
        }
        case NSISOLatin1StringEncoding: {
            std::string out;
            for (NSUInteger k = 0; k < length; ++k) out += NSStringUTF::fromCodePoint(p[k]);
            return make<NSString>(std::move(out));
        }
        case NSUTF16StringEncoding:
        case NSUTF16BigEndianStringEncoding:
        case NSUTF16LittleEndianStringEncoding: {
            if (length % 2) return nullptr;
            bool big = encoding != NSUTF16LittleEndianStringEncoding;
            NSUInteger k = 0;
            if (encoding == NSUTF16StringEncoding && length >= 2) {
                if (p[0] == 0xFF && p[1] == 0xFE) big = false, k = 2;
                else if (p[0] == 0xFE && p[1] == 0xFF) k = 2;
            }
            std::u16string units;
            for (; k + 1 < length; k += 2) units += static_cast<char16_t>(big ? (p[k] << 8) | p[k + 1] : (p[k + 1] << 8) | p[k]);
            for (size_t u = 0; u < units.size(); ++u) {
                char16_t c = units[u];
                if (c >= 0xD800 && c <= 0xDBFF) {
                    if (u + 1 >= units.size() || units[u + 1] < 0xDC00 || units[u + 1] > 0xDFFF) return nullptr;
                    ++u;
                } else if (c >= 0xDC00 && c <= 0xDFFF) {
                    return nullptr;
                }
            }
            return make<NSString>(NSStringUTF::fromUTF16(units));
        }
        case NSUTF32StringEncoding:
        case NSUTF32BigEndianStringEncoding:
        case NSUTF32LittleEndianStringEncoding: {
            if (length % 4) return nullptr;
            bool big = encoding != NSUTF32LittleEndianStringEncoding;
            NSUInteger k = 0;
            if (encoding == NSUTF32StringEncoding && length >= 4) {
                if (p[0] == 0xFF && p[1] == 0xFE && p[2] == 0 && p[3] == 0) big = false, k = 4;
                else if (p[0] == 0 && p[1] == 0 && p[2] == 0xFE && p[3] == 0xFF) k = 4;
            }
            std::string out;
            for (; k + 3 < length; k += 4) {
                char32_t cp = big ? (char32_t(p[k]) << 24) | (p[k + 1] << 16) | (p[k + 2] << 8) | p[k + 3]
                                  : (char32_t(p[k + 3]) << 24) | (p[k + 2] << 16) | (p[k + 1] << 8) | p[k];
                if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return nullptr;
                out += NSStringUTF::fromCodePoint(cp);
            }
            return make<NSString>(std::move(out));
        }
    }
    return nullptr;
}

Ref<NSString> NSString::stringWithContentsOfFile(const Ref<NSString>& path, NSStringEncoding encoding,
                                                 Ref<NSError>* error) {
    Ref<NSData> data = NSData::dataWithContentsOfFile(path, error);
    if (!data) return nullptr;
    Ref<NSString> text = stringWithData(data, encoding);
    if (!text && error) {
        *error = NSError::errorWithDomain(NSCocoaErrorDomain, NSFileReadInapplicableStringEncodingError,
                                          NSError::userInfoWithDescription(stringWithFormat(
                                              "The file “%@” couldn’t be opened using the text encoding given.",
                                              path ? path->lastPathComponent() : nullptr)));
    }
    return text;
}

bool NSString::isASCII() const {
    uint8_t known = ascii_.load(std::memory_order_relaxed);
    if (known) return known == 1;
    bool ascii = std::all_of(utf8_.begin(), utf8_.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    ascii_.store(ascii ? 1 : 2, std::memory_order_relaxed);
    return ascii;
}

std::u16string NSString::utf16() const { return NSStringUTF::toUTF16(utf8_); }

NSUInteger NSString::length() const {
    if (isASCII()) return utf8_.size();
    NSUInteger n = 0;
    size_t i = 0;
    while (i < utf8_.size()) n += NSStringUTF::decode(utf8_, i) >= 0x10000 ? 2 : 1;
    return n;
}

unichar NSString::characterAtIndex(NSUInteger index) const {
    if (isASCII()) {
        if (index >= utf8_.size()) {
            throw NSException(NSRangeException, "-[NSString characterAtIndex:]: Range or index out of bounds");
        }
        return static_cast<unichar>(utf8_[index]);
    }
    std::u16string units = utf16();
    if (index >= units.size()) {
        throw NSException(NSRangeException, "-[NSString characterAtIndex:]: Range or index out of bounds");
    }
    return units[index];
}

NSComparisonResult NSString::compare(const Ref<NSString>& other) const {
    return compare(other, NSStringCompareOptions(0));
}

NSComparisonResult NSString::compare(const Ref<NSString>& other, NSStringCompareOptions options) const {
    if (!other) return NSOrderedDescending;
    std::u16string a = utf16();
    std::u16string b = other->utf16();
    if (options & NSCaseInsensitiveSearch) {
        a = NSStringUTF::toUTF16(lowerASCIIOrUnicode(utf8_, false));
        b = NSStringUTF::toUTF16(lowerASCIIOrUnicode(other->utf8_, false));
    }
    if (options & NSNumericSearch) {
        size_t i = 0, j = 0;
        auto digit = [](char16_t c) { return c >= u'0' && c <= u'9'; };
        while (i < a.size() && j < b.size()) {
            if (digit(a[i]) && digit(b[j])) {
                size_t ie = i, je = j;
                while (ie < a.size() && digit(a[ie])) ++ie;
                while (je < b.size() && digit(b[je])) ++je;
                std::u16string na = a.substr(i, ie - i), nb = b.substr(j, je - j);
                na.erase(0, std::min(na.find_first_not_of(u'0'), na.size()));
                nb.erase(0, std::min(nb.find_first_not_of(u'0'), nb.size()));
                if (na.size() != nb.size()) return na.size() < nb.size() ? NSOrderedAscending : NSOrderedDescending;
                if (na != nb) return na < nb ? NSOrderedAscending : NSOrderedDescending;
                i = ie;
                j = je;
            } else {
                if (a[i] != b[j]) return a[i] < b[j] ? NSOrderedAscending : NSOrderedDescending;
                ++i;
                ++j;
            }
        }
        if (i < a.size()) return NSOrderedDescending;
        if (j < b.size()) return NSOrderedAscending;
        return NSOrderedSame;
    }
    int c = a.compare(b);
    return c < 0 ? NSOrderedAscending : c > 0 ? NSOrderedDescending : NSOrderedSame;
}

NSComparisonResult NSString::caseInsensitiveCompare(const Ref<NSString>& other) const {
    return compare(other, NSCaseInsensitiveSearch);
}

bool NSString::hasPrefix(std::string_view prefix) const {
    return !prefix.empty() && std::string_view(utf8_).starts_with(prefix);
}

bool NSString::hasSuffix(std::string_view suffix) const {
    return !suffix.empty() && std::string_view(utf8_).ends_with(suffix);
}

NSRange NSString::rangeOfString(std::string_view other, NSStringCompareOptions options) const {
    if (other.empty() || utf8_.empty()) return {static_cast<NSUInteger>(NSNotFound), 0};
    std::string haystack = utf8_;
    std::string needle(other);
    if (options & NSCaseInsensitiveSearch) {
        haystack = lowerASCIIOrUnicode(haystack, false);
        needle = lowerASCIIOrUnicode(needle, false);
    }
    size_t at;
    if (options & NSAnchoredSearch) {
        if (options & NSBackwardsSearch) {
            at = std::string_view(haystack).ends_with(needle) ? haystack.size() - needle.size() : std::string::npos;
        } else {
            at = std::string_view(haystack).starts_with(needle) ? 0 : std::string::npos;
        }
    } else {
        at = (options & NSBackwardsSearch) ? haystack.rfind(needle) : haystack.find(needle);
    }
    if (at == std::string::npos) return {static_cast<NSUInteger>(NSNotFound), 0};
    if (isASCII()) return {at, NSStringUTF::toUTF16(needle).size()};
    // Byte offsets into UTF-16 offsets.
    NSUInteger location = NSStringUTF::toUTF16(std::string_view(haystack).substr(0, at)).size();
    NSUInteger length = NSStringUTF::toUTF16(std::string_view(haystack).substr(at, needle.size())).size();
    return {location, length};
}

NSRange NSString::rangeOfString(const Ref<NSString>& other, NSStringCompareOptions options) const {
    if (!other) throw NSException(NSInvalidArgumentException, "-[NSString rangeOfString:]: nil argument");
    return rangeOfString(std::string_view(other->utf8_), options);
}

NSRange NSString::rangeOfCharacterFromSet(const Ref<NSCharacterSet>& set) const {
    std::u16string units = utf16();
    for (size_t i = 0; i < units.size(); ++i) {
        if (set->characterIsMember(units[i])) return {i, 1};
    }
    return {static_cast<NSUInteger>(NSNotFound), 0};
}

Ref<NSString> NSString::substringWithRange(NSRange range) const {
    NSUInteger len = length();
    if (range.location > len || range.length > len - range.location) {
        throw NSException(NSRangeException, stringWithFormat("-[NSString substringWithRange:]: Range {%lu, %lu} out of "
                                                             "bounds; string length %lu",
                                                             range.location, range.length, len)
                                                ->utf8());
    }
    if (isASCII()) return make<NSString>(utf8_.substr(range.location, range.length));
    return make<NSString>(NSStringUTF::fromUTF16(std::u16string_view(utf16()).substr(range.location, range.length)));
}

Ref<NSString> NSString::substringFromIndex(NSUInteger index) const {
    NSUInteger len = length();
    if (index > len) {
        throw NSException(NSRangeException, "-[NSString substringFromIndex:]: Index out of bounds");
    }
    return substringWithRange({index, len - index});
}

Ref<NSString> NSString::substringToIndex(NSUInteger index) const {
    if (index > length()) throw NSException(NSRangeException, "-[NSString substringToIndex:]: Index out of bounds");
    return substringWithRange({0, index});
}

Ref<NSString> NSString::stringByAppendingString(const Ref<NSString>& other) const {
    if (!other) throw NSException(NSInvalidArgumentException, "-[NSString stringByAppendingString:]: nil argument");
    return make<NSString>(utf8_ + other->utf8_);
}

Ref<NSString> NSString::stringByAppendingString(std::string_view other) const {
    return make<NSString>(utf8_ + std::string(other));
}

Ref<NSString> NSString::stringByReplacingOccurrencesOfString(const Ref<NSString>& target,
                                                             const Ref<NSString>& replacement) const {
    if (!target || !replacement) {
        throw NSException(NSInvalidArgumentException,
                          "-[NSString stringByReplacingOccurrencesOfString:withString:]: nil argument");
    }
    if (target->utf8_.empty()) return make<NSString>(utf8_);
    std::string out;
    size_t i = 0;
    while (true) {
        size_t at = utf8_.find(target->utf8_, i);
        if (at == std::string::npos) break;
        out.append(utf8_, i, at - i);
        out += replacement->utf8_;
        i = at + target->utf8_.size();
    }
    out.append(utf8_, i);
    return make<NSString>(std::move(out));
}

Ref<NSString> NSString::stringByTrimmingCharactersInSet(const Ref<NSCharacterSet>& set) const {
    std::u16string units = utf16();
    size_t start = 0, end = units.size();
    while (start < end && set->characterIsMember(units[start])) ++start;
    while (end > start && set->characterIsMember(units[end - 1])) --end;
    if (isASCII()) return make<NSString>(utf8_.substr(start, end - start));
    return make<NSString>(NSStringUTF::fromUTF16(std::u16string_view(units).substr(start, end - start)));
}

Ref<NSArray> NSString::componentsSeparatedByString(std::string_view separator) const {
    auto result = NSMutableArray::array();
    if (separator.empty()) {
        result->addObject(make<NSString>(utf8_));
        return result;
    }
    size_t i = 0;
    while (true) {
        size_t at = utf8_.find(separator, i);
        if (at == std::string::npos) break;
        result->addObject(make<NSString>(utf8_.substr(i, at - i)));
        i = at + separator.size();
    }
    result->addObject(make<NSString>(utf8_.substr(i)));
    return result;
}

Ref<NSArray> NSString::componentsSeparatedByString(const Ref<NSString>& separator) const {
    if (!separator) {
        throw NSException(NSInvalidArgumentException, "-[NSString componentsSeparatedByString:]: nil argument");
    }
    return componentsSeparatedByString(std::string_view(separator->utf8_));
}

Ref<NSArray> NSString::componentsSeparatedByCharactersInSet(const Ref<NSCharacterSet>& set) const {
    auto result = NSMutableArray::array();
    std::string current;
    size_t i = 0;
    while (i < utf8_.size()) {
        size_t start = i;
        char32_t cp = NSStringUTF::decode(utf8_, i);
        if (set->longCharacterIsMember(cp)) {
            result->addObject(make<NSString>(std::move(current)));
            current.clear();
        } else {
            current.append(utf8_, start, i - start);
        }
    }
    result->addObject(make<NSString>(std::move(current)));
    return result;
}

Ref<NSString> NSString::lowercaseString() const { return make<NSString>(lowerASCIIOrUnicode(utf8_, false)); }

Ref<NSString> NSString::uppercaseString() const { return make<NSString>(lowerASCIIOrUnicode(utf8_, true)); }

Ref<NSString> NSString::capitalizedString() const {
    std::string out;
    bool startOfWord = true;
    size_t i = 0;
    while (i < utf8_.size()) {
        char32_t cp = NSStringUTF::decode(utf8_, i);
        bool letter = std::iswalnum(static_cast<wint_t>(cp)) || cp == '\'';
        wint_t mapped = startOfWord ? std::towupper(static_cast<wint_t>(cp)) : std::towlower(static_cast<wint_t>(cp));
        if (cp < 0x80) mapped = startOfWord ? std::toupper(static_cast<int>(cp)) : std::tolower(static_cast<int>(cp));
        out += NSStringUTF::fromCodePoint(static_cast<char32_t>(mapped));
        startOfWord = !letter;
    }
    return make<NSString>(std::move(out));
}

int NSString::intValue() const { return intValueOf(utf8_); }

int NSString::intValueOf(std::string_view text) { return static_cast<int>(parseInteger(text, INT_MIN, INT_MAX)); }

long long NSString::longLongValueOf(std::string_view text) { return parseInteger(text, LLONG_MIN, LLONG_MAX); }

double NSString::doubleValueOf(std::string_view text) { return parseDouble(text); }

NSInteger NSString::integerValue() const { return static_cast<NSInteger>(parseInteger(utf8_, LONG_MIN, LONG_MAX)); }

long long NSString::longLongValue() const { return parseInteger(utf8_, LLONG_MIN, LLONG_MAX); }

float NSString::floatValue() const { return static_cast<float>(parseDouble(utf8_)); }

double NSString::doubleValue() const { return parseDouble(utf8_); }

bool NSString::boolValue() const {
    std::string_view s = leadingNumberText(utf8_);
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < s.size() && s[i] == '0') ++i;
    if (i >= s.size()) return false;
    char c = s[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}

Ref<NSData> NSString::dataUsingEncoding(NSStringEncoding encoding) const {
    switch (encoding) {
        case NSUTF8StringEncoding:
            return NSData::dataWithBytes(utf8_.data(), utf8_.size());
        case NSASCIIStringEncoding:
            if (!isASCII()) return nullptr;
            return NSData::dataWithBytes(utf8_.data(), utf8_.size());
        case NSISOLatin1StringEncoding: {
            std::string out;
            size_t i = 0;
            while (i < utf8_.size()) {
                char32_t cp = NSStringUTF::decode(utf8_, i);
                if (cp > 0xFF) return nullptr;
                out += static_cast<char>(cp);
            }
            return NSData::dataWithBytes(out.data(), out.size());
        }
        case NSUTF16StringEncoding:
        case NSUTF16BigEndianStringEncoding:
        case NSUTF16LittleEndianStringEncoding: {
            std::string out;
            bool little = encoding == NSUTF16LittleEndianStringEncoding;
            if (encoding == NSUTF16StringEncoding) out += "\xFE\xFF";
            for (char16_t u : utf16()) {
                char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
                out += little ? lo : hi;
                out += little ? hi : lo;
            }
            return NSData::dataWithBytes(out.data(), out.size());
        }
        case NSUTF32StringEncoding:
        case NSUTF32BigEndianStringEncoding:
        case NSUTF32LittleEndianStringEncoding: {
            std::string out;
            bool little = encoding == NSUTF32LittleEndianStringEncoding;
            if (encoding == NSUTF32StringEncoding) out += std::string("\0\0\xFE\xFF", 4);
            size_t i = 0;
            while (i < utf8_.size()) {
                char32_t cp = NSStringUTF::decode(utf8_, i);
                char b[4] = {char(cp >> 24), char((cp >> 16) & 0xFF), char((cp >> 8) & 0xFF), char(cp & 0xFF)};
                if (little) std::reverse(b, b + 4);
                out.append(b, 4);
            }
            return NSData::dataWithBytes(out.data(), out.size());
        }
    }
    return nullptr;
}

bool NSString::writeToFile(const Ref<NSString>& path, bool atomically, NSStringEncoding encoding,
                           Ref<NSError>* error) const {
    Ref<NSData> data = dataUsingEncoding(encoding);
    if (!data) {
        if (error) {
            *error = NSError::errorWithDomain(NSCocoaErrorDomain, NSFileWriteInapplicableStringEncodingError,
                                              nullptr);
        }
        return false;
    }
    return data->writeToFile(path, atomically, error);
}

Ref<NSArray> NSString::pathComponents() const {
    auto result = NSMutableArray::array();
    if (utf8_.empty()) return result;
    size_t i = 0;
    if (utf8_[0] == '/') {
        result->addObject(ns("/"));
        i = 1;
    }
    while (i < utf8_.size()) {
        size_t end = utf8_.find('/', i);
        if (end == std::string::npos) end = utf8_.size();
        if (end > i) result->addObject(make<NSString>(utf8_.substr(i, end - i)));
        i = end + 1;
    }
    if (utf8_.size() > 1 && utf8_.back() == '/') result->addObject(ns("/"));
    return result;
}

namespace {
std::string_view withoutTrailingSlashes(std::string_view s) {
    while (s.size() > 1 && s.back() == '/') s.remove_suffix(1);
    return s;
}
}  // namespace

Ref<NSString> NSString::lastPathComponent() const {
    std::string_view s = withoutTrailingSlashes(utf8_);
    if (s == "/") return ns("/");
    size_t slash = s.rfind('/');
    return make<NSString>(std::string(slash == std::string_view::npos ? s : s.substr(slash + 1)));
}

Ref<NSString> NSString::pathExtension() const {
    std::string last = lastPathComponent()->utf8_;
    size_t dot = last.rfind('.');
    if (dot == std::string::npos || dot == 0) return string();
    return make<NSString>(last.substr(dot + 1));
}

Ref<NSString> NSString::stringByAppendingPathComponent(std::string_view component) const {
    std::string base(withoutTrailingSlashes(utf8_));
    std::string_view part = component;
    while (!part.empty() && part.front() == '/') part.remove_prefix(1);
    if (base.empty()) return make<NSString>(std::string(withoutTrailingSlashes(part)));
    if (base != "/") base += '/';
    base += std::string(withoutTrailingSlashes(part));
    if (base.size() > 1 && base.back() == '/') base.pop_back();
    return make<NSString>(std::move(base));
}

Ref<NSString> NSString::stringByAppendingPathComponent(const Ref<NSString>& component) const {
    return stringByAppendingPathComponent(std::string_view(component ? component->utf8_ : std::string()));
}

Ref<NSString> NSString::stringByDeletingLastPathComponent() const {
    std::string_view s = withoutTrailingSlashes(utf8_);
    size_t slash = s.rfind('/');
    if (slash == std::string_view::npos) return string();
    if (slash == 0) return ns("/");
    return make<NSString>(std::string(s.substr(0, slash)));
}

Ref<NSString> NSString::stringByDeletingPathExtension() const {
    std::string_view s = withoutTrailingSlashes(utf8_);
    size_t slash = s.rfind('/');
    size_t dot = s.rfind('.');
    if (dot == std::string_view::npos || (slash != std::string_view::npos && dot <= slash + 1) || dot == 0) {
        return make<NSString>(std::string(s));
    }
    return make<NSString>(std::string(s.substr(0, dot)));
}

Ref<NSString> NSString::stringByAppendingPathExtension(const Ref<NSString>& extension) const {
    std::string base(withoutTrailingSlashes(utf8_));
    return make<NSString>(base + "." + (extension ? extension->utf8_ : std::string()));
}

Ref<NSString> NSString::description() const { return self<NSString>(); }

NSUInteger NSString::hash() const {
    NSUInteger h = hash_.load(std::memory_order_relaxed);
    if (h) return h;
    h = hashOfText(utf8_);
    hash_.store(h, std::memory_order_relaxed);
    return h;
}

Id NSString::copy() const { return self(); }

Id NSString::mutableCopy() const { return make<NSMutableString>(utf8_); }

