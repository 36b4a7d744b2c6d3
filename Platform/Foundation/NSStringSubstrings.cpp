// Substrings of strings: taking a range, appending, replacing, trimming and splitting.
#include "Platform/Foundation/NSString.h"

#include <string>
#include <string_view>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSCharacterSet.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSStringUTF.h"

Ref<NSString> NSString::substringWithRange(NSRange range) const {
    NSUInteger len = length();
    // Ranges are in UTF-16 units. Comparing with len - location avoids the overflow that location
    // + length could hit.
    if (range.location > len || range.length > len - range.location) {
        throw NSException(NSRangeException, stringWithFormat("-[NSString substringWithRange:]: Range {%lu, %lu} out of "
                                                             "bounds; string length %lu",
                                                             range.location, range.length, len)
                                                ->utf8());
    }
    // In ASCII text each byte is one UTF-16 unit, so the UTF-8 can be sliced directly. Otherwise
    // the UTF-16 slice is converted back, and half of a cut surrogate pair becomes U+FFFD.
    if (isASCII()) return make<NSString>(utf8_.substr(range.location, range.length));
    return make<NSString>(NSStringUTF::fromUTF16(std::u16string_view(utf16()).substr(range.location, range.length)));
}

Ref<NSString> NSString::substringFromIndex(NSUInteger index) const {
    NSUInteger len = length();
    if (index > len) {
        throw NSException(NSRangeException, "-[NSString substringFromIndex:]: Index out of bounds");
    }
    // An index equal to the length gives an empty string.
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

// Replaces non-overlapping matches from left to right: replacing "aa" with "b" in "aaa" gives
// "ba".
Ref<NSString> NSString::stringByReplacingOccurrencesOfString(const Ref<NSString>& target,
                                                             const Ref<NSString>& replacement) const {
    if (!target || !replacement) {
        throw NSException(NSInvalidArgumentException,
                          "-[NSString stringByReplacingOccurrencesOfString:withString:]: nil argument");
    }
    // An empty target returns a copy, which also keeps the loop below from never advancing.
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

// Removes whole UTF-16 units from each end while they are in the set, and set must not be nil. The
// second loop stops at start, so text made only of set members becomes empty.
Ref<NSString> NSString::stringByTrimmingCharactersInSet(const Ref<NSCharacterSet>& set) const {
    std::u16string units = utf16();
    size_t start = 0, end = units.size();
    while (start < end && set->characterIsMember(units[start])) ++start;
    while (end > start && set->characterIsMember(units[end - 1])) --end;
    if (isASCII()) return make<NSString>(utf8_.substr(start, end - start));
    return make<NSString>(NSStringUTF::fromUTF16(std::u16string_view(units).substr(start, end - start)));
}

// Each separator ends a component, so n separators give n + 1 components, empty ones included:
// "a,,b," split on "," gives "a", "", "b", "". An empty separator or no match gives the whole
// string as the only component.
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

// Splits on whole code points, tested with longCharacterIsMember. Adjacent separators give empty
// components, and the last component is always added.
Ref<NSArray> NSString::componentsSeparatedByCharactersInSet(const Ref<NSCharacterSet>& set) const {
    auto result = NSMutableArray::array();
    std::string current;
    size_t i = 0;
    while (i < utf8_.size()) {
        size_t start = i;
        char32_t cp = NSStringUTF::decode(utf8_, i);
        if (set->longCharacterIsMember(cp)) {
            result->addObject(make<NSString>(std::move(current)));
            // Resets current after the move, since the standard leaves a moved-from string's
            // contents unspecified.
            current.clear();
        } else {
            // Copies the original bytes, not the decoded code point, so malformed input passes
            // through unchanged instead of turning into U+FFFD.
            current.append(utf8_, start, i - start);
        }
    }
    result->addObject(make<NSString>(std::move(current)));
    return result;
}
