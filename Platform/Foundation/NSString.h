/*
 * Declares the two string classes. NSString keeps its text as UTF-8 bytes in utf8_ and works out
 * UTF-16 lengths and indices from them. It caches whether the text is ASCII and its hash in atomic
 * fields, so const methods can fill them in once. NSMutableString edits the same utf8_ and must
 * call textChanged so that both caches are worked out again. Equality and hashing compare raw
 * bytes, and hashOfText gives plain text the same hash as a string with that text. The format
 * templates pack their arguments into NSFormatArgument arrays for the format engine, and ns() and
 * _ns build strings from literals without checking the UTF-8.
 */
#pragma once
// Text. Stored as UTF-8; lengths, indices and ranges count UTF-16 units, as the platform's strings do.

#include <atomic>
#include <string>
#include <string_view>

#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSStringFormat.h"

// NSUTF16StringEncoding and NSUnicodeStringEncoding share the value 10, so they are one value: a
// switch can name only one of them as a case label.
enum NSStringEncoding : NSUInteger {
    NSASCIIStringEncoding = 1,
    NSUTF8StringEncoding = 4,
    NSISOLatin1StringEncoding = 5,
    NSUTF16StringEncoding = 10,
    NSUnicodeStringEncoding = 10,
    NSUTF16BigEndianStringEncoding = 0x90000100,
    NSUTF16LittleEndianStringEncoding = 0x94000100,
    NSUTF32StringEncoding = 0x8c000100,
    NSUTF32BigEndianStringEncoding = 0x98000100,
    NSUTF32LittleEndianStringEncoding = 0x9c000100,
};

// Bit flags that can be combined; NSNumericSearch skips the bits in between.
enum NSStringCompareOptions : NSUInteger {
    NSCaseInsensitiveSearch = 1,
    NSLiteralSearch = 2,
    NSBackwardsSearch = 4,
    NSAnchoredSearch = 8,
    NSNumericSearch = 64,
};
// Without this overload, a | b would give an NSUInteger, which does not turn back into the enum on
// its own when passed as options.
inline NSStringCompareOptions operator|(NSStringCompareOptions a, NSStringCompareOptions b) {
    return NSStringCompareOptions(NSUInteger(a) | NSUInteger(b));
}

class NSString : public NSObject {
    K_CLASS(NSString, NSObject)

    static Ref<NSString> string();
    // nil when the text is null or not valid UTF-8.
    static Ref<NSString> stringWithUTF8String(const char* text);
    // The length is explicit, so embedded NUL bytes are kept as long as the whole view is valid
    // UTF-8.
    static Ref<NSString> stringWithUTF8String(std::string_view text);
    // Throws on nil instead of returning nil.
    static Ref<NSString> stringWithString(const Ref<NSString>& other);
    // Reads length UTF-16 units and stores them converted to UTF-8.
    static Ref<NSString> stringWithCharacters(const unichar* characters, NSUInteger length);
    static Ref<NSString> stringWithUTF16(std::u16string_view text);
    // nil when the bytes are not valid in the encoding.
    static Ref<NSString> stringWithData(const Ref<NSData>& data, NSStringEncoding encoding);
    static Ref<NSString> stringWithBytes(const void* bytes, NSUInteger length, NSStringEncoding encoding);
    static Ref<NSString> stringWithContentsOfFile(const Ref<NSString>& path, NSStringEncoding encoding,
                                                  Ref<NSError>* error = nullptr);
    template <class... A>
    static Ref<NSString> stringWithFormat(std::string_view format, const A&... arguments) {
        // The extra nullptr element keeps the array from having zero length when A is empty, since
        // a zero-length array is ill-formed; the span leaves it out, so the engine sees only the
        // real arguments.
        const NSFormatArgument list[] = {NSFormatArgument(arguments)..., NSFormatArgument(nullptr)};
        return fromUTF8(NSFormatToString(format, std::span(list, sizeof...(A))));
    }
    template <class... A>
    static Ref<NSString> stringWithFormat(const Ref<NSString>& format, const A&... arguments) {
        // A nil format is treated as empty text, which gives an empty string.
        return stringWithFormat(format ? std::string_view(format->utf8()) : std::string_view(), arguments...);
    }
    // Text known to be valid UTF-8 (literals, text made by the program).
    static Ref<NSString> fromUTF8(std::string text);

    // A reference to the live storage: for an NSMutableString it shows later edits.
    const std::string& utf8() const { return utf8_; }
    // The pointer stays valid only while the text is unchanged and the object lives, as with
    // std::string::c_str.
    const char* UTF8String() const { return utf8_.c_str(); }
    // Builds a new UTF-16 copy on each call.
    std::u16string utf16() const;
    bool isASCII() const;

    // Counts UTF-16 units, not bytes or code points.
    NSUInteger length() const;
    unichar characterAtIndex(NSUInteger index) const;

    // Compares byte for byte, and a nil other gives false; no Unicode normalization is done, so
    // precomposed and decomposed forms of the same text differ.
    bool isEqualToString(const Ref<NSString>& other) const { return other && other->utf8_ == utf8_; }
    bool isEqualToString(std::string_view other) const { return utf8_ == other; }
    NSComparisonResult compare(const Ref<NSString>& other) const;
    NSComparisonResult compare(const Ref<NSString>& other, NSStringCompareOptions options) const;
    NSComparisonResult caseInsensitiveCompare(const Ref<NSString>& other) const;
    bool hasPrefix(std::string_view prefix) const;
    bool hasSuffix(std::string_view suffix) const;
    // A nil prefix or suffix gives false.
    bool hasPrefix(const Ref<NSString>& prefix) const { return prefix && hasPrefix(prefix->utf8()); }
    bool hasSuffix(const Ref<NSString>& suffix) const { return suffix && hasSuffix(suffix->utf8()); }
    // Searches bytes; an empty other always gives true, because find of an empty view returns 0.
    bool containsString(std::string_view other) const { return utf8_.find(other) != std::string::npos; }
    // {NSNotFound, 0} when absent.
    NSRange rangeOfString(std::string_view other, NSStringCompareOptions options = NSStringCompareOptions(0)) const;
    NSRange rangeOfString(const Ref<NSString>& other,
                          NSStringCompareOptions options = NSStringCompareOptions(0)) const;
    NSRange rangeOfCharacterFromSet(const Ref<NSCharacterSet>& set) const;

    Ref<NSString> substringFromIndex(NSUInteger index) const;
    Ref<NSString> substringToIndex(NSUInteger index) const;
    Ref<NSString> substringWithRange(NSRange range) const;
    Ref<NSString> stringByAppendingString(const Ref<NSString>& other) const;
    Ref<NSString> stringByAppendingString(std::string_view other) const;
    template <class... A>
    Ref<NSString> stringByAppendingFormat(std::string_view format, const A&... arguments) const {
        // Formats into a temporary string first and then appends it.
        return stringByAppendingString(stringWithFormat(format, arguments...));
    }
    Ref<NSString> stringByReplacingOccurrencesOfString(const Ref<NSString>& target,
                                                       const Ref<NSString>& replacement) const;
    Ref<NSString> stringByTrimmingCharactersInSet(const Ref<NSCharacterSet>& set) const;
    Ref<NSArray> componentsSeparatedByString(const Ref<NSString>& separator) const;
    Ref<NSArray> componentsSeparatedByString(std::string_view separator) const;
    Ref<NSArray> componentsSeparatedByCharactersInSet(const Ref<NSCharacterSet>& set) const;
    Ref<NSString> lowercaseString() const;
    Ref<NSString> uppercaseString() const;
    Ref<NSString> capitalizedString() const;

    // The platform's reading of leading numbers: whitespace, a sign, digits; 0 when there are none.
    int intValue() const;
    // The same readings of plain text, without making a string object.
    static int intValueOf(std::string_view text);
    static long long longLongValueOf(std::string_view text);
    static double doubleValueOf(std::string_view text);
    NSInteger integerValue() const;
    long long longLongValue() const;
    float floatValue() const;
    double doubleValue() const;
    // YES for a leading "Y", "y", "T", "t" or a digit 1-9 after whitespace, a sign and zeros.
    bool boolValue() const;

    Ref<NSData> dataUsingEncoding(NSStringEncoding encoding) const;
    bool writeToFile(const Ref<NSString>& path, bool atomically, NSStringEncoding encoding,
                     Ref<NSError>* error = nullptr) const;

    // Paths.
    Ref<NSArray> pathComponents() const;
    Ref<NSString> lastPathComponent() const;
    Ref<NSString> pathExtension() const;
    Ref<NSString> stringByAppendingPathComponent(const Ref<NSString>& component) const;
    Ref<NSString> stringByAppendingPathComponent(std::string_view component) const;
    Ref<NSString> stringByDeletingLastPathComponent() const;
    Ref<NSString> stringByDeletingPathExtension() const;
    Ref<NSString> stringByAppendingPathExtension(const Ref<NSString>& extension) const;
    // Looks only at a leading '/', and empty text gives false.
    bool isAbsolutePath() const { return !utf8_.empty() && utf8_[0] == '/'; }

    Ref<NSString> description() const override;
    void appendDescription(NSDescription::Text& out, int level) const override;
    NSUInteger hash() const override;
    Id copy() const override;
    Id mutableCopy() const override;
    // Exposes the bytes so that isEqualToObject can compare any two objects that carry text.
    const std::string* stringStorage() const override { return &utf8_; }

    // The hash that a string of this text has, so that dictionaries can look up by plain text.
    static NSUInteger hashOfText(std::string_view text) {
        NSUInteger h = std::hash<std::string_view>{}(text);
        // 0 is kept to mean "not computed" in hash_, so text that hashes to 0 gets 1. hash() uses
        // this same function, so a lookup by plain text finds the matching string.
        return h ? h : 1;
    }

protected:
    // The constructors are protected, so objects are made through make<>.
    NSString() = default;
    explicit NSString(std::string text) : utf8_(std::move(text)) {}
    // Any object that gives string storage compares by bytes, so an NSString and an
    // NSMutableString with the same text are equal. An object whose stringStorage returns null is
    // never equal to a string.
    bool isEqualToObject(const NSObject& other) const override {
        const std::string* text = other.stringStorage();
        return text && *text == utf8_;
    }
    // Must be called after every change to utf8_; without it, hash() and isASCII() keep answering
    // for the old text.
    void textChanged() {
        hash_.store(0, std::memory_order_relaxed);
        ascii_.store(0, std::memory_order_relaxed);
    }
    // Protected so that NSMutableString can edit the text in place.
    std::string utf8_;

private:
    // Mutable and atomic, so const methods on a shared string can fill in the caches from any
    // thread.
    mutable std::atomic<NSUInteger> hash_{0};   // 0: not yet computed
    mutable std::atomic<uint8_t> ascii_{0};     // 0: unknown, 1: ASCII, 2: not ASCII
};

class NSMutableString : public NSString {
    K_CLASS(NSMutableString, NSString)

    static Ref<NSMutableString> string();
    static Ref<NSMutableString> stringWithCapacity(NSUInteger capacity);
    static Ref<NSMutableString> stringWithString(const Ref<NSString>& other);
    static Ref<NSMutableString> stringWithUTF8String(std::string_view text);

    void appendString(const Ref<NSString>& other);
    void appendString(std::string_view other);
    template <class... A>
    void appendFormat(std::string_view format, const A&... arguments) {
        // Uses the same trailing-null trick as stringWithFormat, then appends the formatted text.
        const NSFormatArgument list[] = {NSFormatArgument(arguments)..., NSFormatArgument(nullptr)};
        appendString(NSFormatToString(format, std::span(list, sizeof...(A))));
    }
    void setString(const Ref<NSString>& other);
    void insertStringAtIndex(const Ref<NSString>& other, NSUInteger index);
    void deleteCharactersInRange(NSRange range);
    void replaceCharactersInRange(NSRange range, const Ref<NSString>& replacement);
    NSUInteger replaceOccurrencesOfString(const Ref<NSString>& target, const Ref<NSString>& replacement);

    // Overridden because NSString::copy returns self, which is only right while the text cannot
    // change.
    Id copy() const override;

protected:
    NSMutableString() = default;
    explicit NSMutableString(std::string text) : NSString(std::move(text)) {}
};

// Text literals and the string of an object (nil stays nil).
inline Ref<NSString> ns(const char* text) { return NSString::fromUTF8(text ? text : ""); }
inline Ref<NSString> ns(const std::string& text) { return NSString::fromUTF8(text); }
// Copies the view into a std::string; like the other ns overloads, it does not check the UTF-8.
inline Ref<NSString> ns(std::string_view text) { return NSString::fromUTF8(std::string(text)); }
inline Ref<NSString> operator""_ns(const char* text, size_t length) {
    // The literal's length is passed along, so embedded NUL bytes are kept.
    return NSString::fromUTF8(std::string(text, length));
}
