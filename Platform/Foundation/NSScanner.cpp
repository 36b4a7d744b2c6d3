/*
 * Scans numbers and literal text from an NSString, keeping the position as a byte offset into its
 * UTF-8 text and converting to UTF-16 units only in scanLocation and setScanLocation. Each scan
 * method saves the starting position, skips white space, then either moves past what it read or
 * puts the saved position back, so a failed scan leaves the location where it was. Integers and
 * doubles are checked on the UTF-8 bytes before the C library converts them.
 */
#include "Platform/Foundation/NSScanner.h"

#include <cctype>
#include <climits>
#include <cstdlib>
#include <string>

#include "Platform/Foundation/NSStringUTF.h"

K_DEFINE_CLASS(NSScanner)

namespace {
// ASCII only and independent of the C locale, so a non-ASCII space such as a no-break space is not
// skipped.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }
}  // namespace

Ref<NSScanner> NSScanner::scannerWithString(const Ref<NSString>& text) {
    auto scanner = make<NSScanner>();
    if (text) scanner->string_ = text;
    return scanner;
}

NSUInteger NSScanner::scanLocation() const {
    // Counts the UTF-16 units of the bytes before the position; for example, with "é1" and
    // position 2 (just past the two-byte é) the answer is 1.
    return NSStringUTF::toUTF16(std::string_view(string_->utf8()).substr(0, position_)).size();
}

// Walks whole code points until location units are covered, so a location inside a surrogate pair
// lands after the whole character, and a location past the end stops at the end of the text.
void NSScanner::setScanLocation(NSUInteger location) {
    const std::string& text = string_->utf8();
    size_t index = 0;
    NSUInteger units = 0;
    while (index < text.size() && units < location) {
        char32_t cp = NSStringUTF::decode(text, index);
        units += cp > 0xFFFF ? 2 : 1;
    }
    position_ = index;
}

void NSScanner::skip() {
    const std::string& text = string_->utf8();
    while (position_ < text.size() && isSpace(text[position_])) ++position_;
}

bool NSScanner::isAtEnd() const {
    const std::string& text = string_->utf8();
    size_t index = position_;
    while (index < text.size() && isSpace(text[index])) ++index;
    return index == text.size();
}

bool NSScanner::scanHexInt(unsigned* result) {
    size_t start = position_;
    skip();
    const std::string& text = string_->utf8();
    size_t index = position_;
    // The prefix alone is not enough: "0xg" has no digits after it, so the whole scan fails and
    // the position is restored to before the white space.
    if (text.compare(index, 2, "0x") == 0 || text.compare(index, 2, "0X") == 0) index += 2;
    size_t digitsStart = index;
    unsigned long long value = 0;
    bool overflow = false;
    while (index < text.size() && std::isxdigit(static_cast<unsigned char>(text[index]))) {
        char c = text[index];
        int digit = std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::tolower(c) - 'a' + 10;
        value = value * 16 + static_cast<unsigned>(digit);
        // Clamping stops the accumulator from wrapping on long input while the remaining digits
        // are still consumed; "1FFFFFFFF" reads all nine digits and yields UINT_MAX.
        if (value > UINT_MAX) overflow = true, value = UINT_MAX;
        ++index;
    }
    if (index == digitsStart) {
        position_ = start;
        return false;
    }
    position_ = index;
    if (result) *result = overflow ? UINT_MAX : static_cast<unsigned>(value);
    return true;
}

bool NSScanner::scanInt(int* result) {
    size_t start = position_;
    skip();
    // strtoll reads from the NUL-terminated text at the byte position, takes an optional sign and
    // stops at the first non-digit; a value too large for long long comes back as LLONG_MAX and is
    // then clamped below.
    const char* begin = string_->UTF8String() + position_;
    char* end = nullptr;
    long long value = std::strtoll(begin, &end, 10);
    if (end == begin) {
        position_ = start;
        return false;
    }
    position_ += static_cast<size_t>(end - begin);
    // For example, "3000000000" yields INT_MAX and "-3000000000" yields INT_MIN, while the
    // position still moves past every digit.
    if (result) *result = value > INT_MAX ? INT_MAX : value < INT_MIN ? INT_MIN : static_cast<int>(value);
    return true;
}

bool NSScanner::scanDouble(double* result) {
    size_t start = position_;
    skip();
    const std::string& text = string_->utf8();
    // Only the decimal forms: a sign, digits, a fraction and an exponent (no "inf", "nan" or hex).
    size_t index = position_;
    if (index < text.size() && (text[index] == '+' || text[index] == '-')) ++index;
    size_t mantissa = index;
    while (index < text.size() && std::isdigit(static_cast<unsigned char>(text[index]))) ++index;
    if (index < text.size() && text[index] == '.') ++index;
    while (index < text.size() && std::isdigit(static_cast<unsigned char>(text[index]))) ++index;
    bool anyDigit = false;
    // A lone sign or point has no digit and fails: "-.x" leaves the position untouched.
    for (size_t i = mantissa; i < index; ++i) anyDigit = anyDigit || std::isdigit(static_cast<unsigned char>(text[i]));
    if (!anyDigit) {
        position_ = start;
        return false;
    }
    // An 'e' with no digits after it is left unread, so "2e+" scans 2 and stops at the 'e'.
    if (index < text.size() && (text[index] == 'e' || text[index] == 'E')) {
        size_t exponent = index + 1;
        if (exponent < text.size() && (text[exponent] == '+' || text[exponent] == '-')) ++exponent;
        if (exponent < text.size() && std::isdigit(static_cast<unsigned char>(text[exponent]))) {
            index = exponent;
            while (index < text.size() && std::isdigit(static_cast<unsigned char>(text[index]))) ++index;
        }
    }
    // Passing strtod a copy of exactly the checked characters keeps it from reading further, for
    // example into "inf" or a hex form.
    double value = std::strtod(text.substr(position_, index - position_).c_str(), nullptr);
    position_ = index;
    if (result) *result = value;
    return true;
}

bool NSScanner::scanFloat(float* result) {
    double value = 0;
    if (!scanDouble(&value)) return false;
    if (result) *result = static_cast<float>(value);
    return true;
}

bool NSScanner::scanString(const Ref<NSString>& literal, Ref<NSString>* result) {
    // An empty literal never matches.
    if (!literal || literal->utf8().empty()) return false;
    size_t start = position_;
    skip();
    const std::string& text = string_->utf8();
    const std::string& wanted = literal->utf8();
    bool match = text.size() - position_ >= wanted.size();
    for (size_t i = 0; match && i < wanted.size(); ++i) {
        char a = text[position_ + i], b = wanted[i];
        // Case folding uses tolower byte by byte, so only ASCII letters compare without regard to
        // case.
        match = caseSensitive_ ? a == b : std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    }
    if (!match) {
        position_ = start;
        return false;
    }
    // The result is the text as it appears in the scanned string, in its case, not the literal's.
    if (result) *result = ns(text.substr(position_, wanted.size()));
    position_ += wanted.size();
    return true;
}
