#pragma once
// Reads numbers and literal text from the front of a string, skipping white space and line breaks
// before each item, as the platform's scanner does.

#include "Platform/Foundation/NSString.h"

class NSScanner : public NSObject {
    K_CLASS(NSScanner, NSObject)

    static Ref<NSScanner> scannerWithString(const Ref<NSString>& text);

    const Ref<NSString>& string() const { return string_; }
    // In UTF-16 units, as string indices count.
    NSUInteger scanLocation() const;
    void setScanLocation(NSUInteger location);
    bool isAtEnd() const;
    bool caseSensitive() const { return caseSensitive_; }
    void setCaseSensitive(bool caseSensitive) { caseSensitive_ = caseSensitive; }

    // Each answers whether it read something; the result pointer may be null. On failure the scan
    // location stays where it was.
    // Hexadecimal digits, after an optional "0x" or "0X"; UINT_MAX when they overflow.
    bool scanHexInt(unsigned* result);
    bool scanInt(int* result);
    bool scanFloat(float* result);
    bool scanDouble(double* result);
    // The literal text (compared as caseSensitive says).
    bool scanString(const Ref<NSString>& text, Ref<NSString>* result);

protected:
    NSScanner() = default;

private:
    void skip();
    Ref<NSString> string_ = ns("");
    size_t position_ = 0;  // in UTF-8 bytes
    bool caseSensitive_ = false;
};
