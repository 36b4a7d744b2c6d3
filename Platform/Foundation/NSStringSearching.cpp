// Comparing and searching strings, and changing their case (which comparing without case uses). Taking substrings
// of strings, splitting and trimming them are in NSStringSubstrings.cpp.
#include "Platform/Foundation/NSString.h"

#include <algorithm>
#include <cctype>
#include <cwctype>
#include <string>

#include "Platform/Foundation/NSCharacterSet.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSStringUTF.h"

namespace {

// ASCII bytes go through toupper or tolower, and other code points through towupper or towlower,
// each re-encoded as UTF-8. A malformed byte comes out as U+FFFD, so the result's byte length can
// differ from the input's.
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

NSComparisonResult NSString::compare(const Ref<NSString>& other) const {
    return compare(other, NSStringCompareOptions(0));
}

// A nil other sorts before this string. Without options, strings order by UTF-16 code unit, not by
// locale.
NSComparisonResult NSString::compare(const Ref<NSString>& other, NSStringCompareOptions options) const {
    if (!other) return NSOrderedDescending;
    std::u16string a = utf16();
    std::u16string b = other->utf16();
    // Both sides are lowercased before any other step, so case folding combines with numeric
    // search.
    if (options & NSCaseInsensitiveSearch) {
        a = NSStringUTF::toUTF16(lowerASCIIOrUnicode(utf8_, false));
        b = NSStringUTF::toUTF16(lowerASCIIOrUnicode(other->utf8_, false));
    }
    // Digit runs compare by value: leading zeros are stripped, the shorter run is smaller, and
    // runs of equal length compare digit by digit. So "file9" sorts before "file10", and "a007"
    // equals "a7".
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
        // Once one side runs out, the string with units left is the larger.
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

// An empty prefix never matches, and the test runs on UTF-8 bytes.
bool NSString::hasPrefix(std::string_view prefix) const {
    return !prefix.empty() && std::string_view(utf8_).starts_with(prefix);
}

bool NSString::hasSuffix(std::string_view suffix) const {
    return !suffix.empty() && std::string_view(utf8_).ends_with(suffix);
}

// Searches UTF-8 bytes, lowercased when case is ignored, then reports the match in UTF-16 units.
// An empty needle or an empty receiver is not found.
NSRange NSString::rangeOfString(std::string_view other, NSStringCompareOptions options) const {
    if (other.empty() || utf8_.empty()) return {static_cast<NSUInteger>(NSNotFound), 0};
    std::string haystack = utf8_;
    std::string needle(other);
    if (options & NSCaseInsensitiveSearch) {
        haystack = lowerASCIIOrUnicode(haystack, false);
        needle = lowerASCIIOrUnicode(needle, false);
    }
    size_t at;
    // An anchored search only tests the start, or the end when searching backwards, instead of
    // scanning.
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
    // In ASCII text, byte offsets already equal UTF-16 offsets.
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

// Tests each UTF-16 unit on its own and always reports a length of 1. set must not be nil.
NSRange NSString::rangeOfCharacterFromSet(const Ref<NSCharacterSet>& set) const {
    std::u16string units = utf16();
    for (size_t i = 0; i < units.size(); ++i) {
        if (set->characterIsMember(units[i])) return {i, 1};
    }
    return {static_cast<NSUInteger>(NSNotFound), 0};
}

Ref<NSString> NSString::lowercaseString() const { return make<NSString>(lowerASCIIOrUnicode(utf8_, false)); }

Ref<NSString> NSString::uppercaseString() const { return make<NSString>(lowerASCIIOrUnicode(utf8_, true)); }

// A word starts at the beginning and after any character that is neither alphanumeric nor an
// apostrophe. Its first character is uppercased and the rest lowercased, so "hello WORLD o'neil"
// gives "Hello World O'neil".
Ref<NSString> NSString::capitalizedString() const {
    std::string out;
    bool startOfWord = true;
    size_t i = 0;
    while (i < utf8_.size()) {
        char32_t cp = NSStringUTF::decode(utf8_, i);
        bool letter = std::iswalnum(static_cast<wint_t>(cp)) || cp == '\'';
        wint_t mapped = startOfWord ? std::towupper(static_cast<wint_t>(cp)) : std::towlower(static_cast<wint_t>(cp));
        // ASCII uses the narrow toupper and tolower, as lowerASCIIOrUnicode does.
        if (cp < 0x80) mapped = startOfWord ? std::toupper(static_cast<int>(cp)) : std::tolower(static_cast<int>(cp));
        out += NSStringUTF::fromCodePoint(static_cast<char32_t>(mapped));
        startOfWord = !letter;
    }
    return make<NSString>(std::move(out));
}
