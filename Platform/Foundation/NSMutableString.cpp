/*
 * Implements the mutable string on UTF-8 text in utf8_, while ranges and indexes count UTF-16
 * units, as length() does. Each edit rewrites utf8_ and then calls textChanged(). A nil string
 * argument throws NSInvalidArgumentException and a bad range throws NSRangeException, both before
 * anything changes. copy returns an immutable NSString of the current text.
 */
#include "Platform/Foundation/NSString.h"

#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSStringUTF.h"

K_DEFINE_CLASS(NSMutableString)

Ref<NSMutableString> NSMutableString::string() { return make<NSMutableString>(); }

Ref<NSMutableString> NSMutableString::stringWithCapacity(NSUInteger capacity) {
    auto s = make<NSMutableString>();
    s->utf8_.reserve(capacity);
    return s;
}

Ref<NSMutableString> NSMutableString::stringWithString(const Ref<NSString>& other) {
    return make<NSMutableString>(other ? other->utf8() : std::string());
}

Ref<NSMutableString> NSMutableString::stringWithUTF8String(std::string_view text) {
    // Invalid UTF-8 gives nil rather than an exception.
    if (!NSStringUTF::isValidUTF8(text)) return nullptr;
    return make<NSMutableString>(std::string(text));
}

void NSMutableString::appendString(const Ref<NSString>& other) {
    if (!other) throw NSException(NSInvalidArgumentException, "-[NSMutableString appendString:]: nil argument");
    appendString(std::string_view(other->utf8()));
}

void NSMutableString::appendString(std::string_view other) {
    utf8_.append(other);
    textChanged();
}

void NSMutableString::setString(const Ref<NSString>& other) {
    utf8_ = other ? other->utf8() : std::string();
    textChanged();
}

void NSMutableString::insertStringAtIndex(const Ref<NSString>& other, NSUInteger index) {
    // A zero-length range, so index == length() appends.
    replaceCharactersInRange({index, 0}, other);
}

// An empty replacement over the range deletes it, with the same bounds check.
void NSMutableString::deleteCharactersInRange(NSRange range) { replaceCharactersInRange(range, string()); }

void NSMutableString::replaceCharactersInRange(NSRange range, const Ref<NSString>& replacement) {
    if (!replacement) {
        throw NSException(NSInvalidArgumentException,
                          "-[NSMutableString replaceCharactersInRange:withString:]: nil argument");
    }
    NSUInteger len = length();
    // location is checked first so the subtraction cannot wrap. For a length of 4, {4, 0} is
    // allowed at the end, while {2, 3} throws.
    if (range.location > len || range.length > len - range.location) {
        throw NSException(NSRangeException, "-[NSMutableString replaceCharactersInRange:withString:]: Range or "
                                            "index out of bounds");
    }
    // When this text is all ASCII, each UTF-16 unit is one byte, so the range can index utf8_
    // directly, even if the replacement is not ASCII. Otherwise the whole text is converted to
    // UTF-16, edited and re-encoded. For "héllo", {1, 1} replaces the é.
    if (isASCII()) {
        utf8_.replace(range.location, range.length, replacement->utf8());
    } else {
        std::u16string units = utf16();
        units.replace(range.location, range.length, replacement->utf16());
        utf8_ = NSStringUTF::fromUTF16(units);
    }
    textChanged();
}

NSUInteger NSMutableString::replaceOccurrencesOfString(const Ref<NSString>& target,
                                                       const Ref<NSString>& replacement) {
    if (!target || !replacement) {
        throw NSException(NSInvalidArgumentException,
                          "-[NSMutableString replaceOccurrencesOfString:withString:options:range:]: nil argument");
    }
    // An empty target would match at the same place forever, so nothing is replaced and the count
    // is 0.
    if (target->utf8().empty()) return 0;
    NSUInteger count = 0;
    std::string out;
    size_t i = 0;
    while (true) {
        // Searches UTF-8 bytes left to right and resumes after each match, so matches never
        // overlap. Replacing "aa" with "b" turns "aaaa" into "bb" with a count of 2, and "aaa"
        // into "ba" with a count of 1.
        size_t at = utf8_.find(target->utf8(), i);
        if (at == std::string::npos) break;
        out.append(utf8_, i, at - i);
        out += replacement->utf8();
        i = at + target->utf8().size();
        ++count;
    }
    out.append(utf8_, i);
    utf8_ = std::move(out);
    textChanged();
    return count;
}

Id NSMutableString::copy() const { return NSString::fromUTF8(utf8_); }
