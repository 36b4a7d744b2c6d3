// Text: making strings, their storage (UTF-8, measured in UTF-16 units), and what every object answers.
// The encodings, numbers, paths, and comparing, searching and cutting are in NSStringEncodings.cpp,
// NSStringNumbers.cpp, NSStringPaths.cpp, NSStringSearching.cpp and NSStringSubstrings.cpp.
#include "Platform/Foundation/NSString.h"

#include <algorithm>

#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSStringUTF.h"

// Registers NSString with the class machinery that K_CLASS declares in the header.
K_DEFINE_CLASS(NSString)

Ref<NSString> NSString::fromUTF8(std::string text) { return make<NSString>(std::move(text)); }

Ref<NSString> NSString::string() { return make<NSString>(); }

Ref<NSString> NSString::stringWithUTF8String(const char* text) {
    // A null pointer gives nil, not an empty string.
    if (!text) return nullptr;
    return stringWithUTF8String(std::string_view(text));
}

Ref<NSString> NSString::stringWithUTF8String(std::string_view text) {
    // Invalid bytes give nil, so callers must check the result.
    if (!NSStringUTF::isValidUTF8(text)) return nullptr;
    return make<NSString>(std::string(text));
}

Ref<NSString> NSString::stringWithString(const Ref<NSString>& other) {
    if (!other) throw NSException(NSInvalidArgumentException, "-[NSString initWithString:]: nil argument");
    // Builds a new object from the bytes passed by value, so later edits to an NSMutableString
    // argument do not show here.
    return make<NSString>(other->utf8_);
}

Ref<NSString> NSString::stringWithCharacters(const unichar* characters, NSUInteger length) {
    return make<NSString>(NSStringUTF::fromUTF16(std::u16string_view(characters, length)));
}

Ref<NSString> NSString::stringWithUTF16(std::u16string_view text) {
    return make<NSString>(NSStringUTF::fromUTF16(text));
}

bool NSString::isASCII() const {
    // 0 means not yet known. Relaxed order is enough, since every thread works out the same
    // answer.
    uint8_t known = ascii_.load(std::memory_order_relaxed);
    if (known) return known == 1;
    bool ascii = std::all_of(utf8_.begin(), utf8_.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    ascii_.store(ascii ? 1 : 2, std::memory_order_relaxed);
    return ascii;
}

std::u16string NSString::utf16() const { return NSStringUTF::toUTF16(utf8_); }

NSUInteger NSString::length() const {
    // For ASCII text each byte is one UTF-16 unit.
    if (isASCII()) return utf8_.size();
    // Code points at or above 0x10000 count as two units; for example, "a😀" is 5 bytes and has
    // length 3.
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
        // An ASCII byte has the same value as its UTF-16 unit.
        return static_cast<unichar>(utf8_[index]);
    }
    // Converts the whole string on each call, so looping over every index of non-ASCII text costs
    // quadratic time.
    std::u16string units = utf16();
    if (index >= units.size()) {
        throw NSException(NSRangeException, "-[NSString characterAtIndex:]: Range or index out of bounds");
    }
    return units[index];
}

// A string describes itself as itself.
Ref<NSString> NSString::description() const { return self<NSString>(); }

NSUInteger NSString::hash() const {
    NSUInteger h = hash_.load(std::memory_order_relaxed);
    // 0 means not computed; hashOfText never returns 0, so a stored hash is never mistaken for an
    // empty cache.
    if (h) return h;
    h = hashOfText(utf8_);
    hash_.store(h, std::memory_order_relaxed);
    return h;
}

// Returns itself because the text cannot change; NSMutableString overrides this.
Id NSString::copy() const { return self(); }

// The mutable copy gets its own copy of the bytes.
Id NSString::mutableCopy() const { return make<NSMutableString>(utf8_); }
