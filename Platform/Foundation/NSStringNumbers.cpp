// Reading the leading number of a text, as the platform does.
#include "Platform/Foundation/NSString.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <climits>
#include <cmath>
#include <string_view>

namespace {

// Only the six ASCII whitespace characters count as space. A non-breaking or other Unicode space
// stops the scan, so such text reads as 0.
bool isNumberSpace(char32_t c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// Skips leading whitespace and returns the remaining text.
std::string_view leadingNumberText(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && isNumberSpace(static_cast<unsigned char>(s[i]))) ++i;
    return s.substr(i);
}

// Reads an optional sign and the digits after it, ignoring the rest, and no digits give 0.
// Overflow past LLONG_MAX returns the bound matching the sign, and other results are clamped: "
// -42abc" gives -42, and "3000000000" with int bounds gives 2147483647.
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
            // Tests before multiplying, so value * 10 + digit never exceeds LLONG_MAX. Later
            // digits are still consumed but ignored.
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
    // from_chars takes no sign, so the sign is stripped by hand. Requiring a digit or '.' first
    // also makes "inf" and "nan" read as 0.
    if (rest.empty() || !(std::isdigit(static_cast<unsigned char>(rest[0])) || rest[0] == '.')) return 0;
    double value = 0;
    auto result = std::from_chars(rest.data(), rest.data() + rest.size(), value, std::chars_format::general);
    // When from_chars reports the value out of range, HUGE_VAL is returned, negated for a leading
    // minus. Any other failure, such as a lone ".", gives 0.
    if (result.ec == std::errc::result_out_of_range) {
        value = HUGE_VAL;
    } else if (result.ec != std::errc()) {
        value = 0;
    }
    return negative ? -value : value;
}

}  // namespace

int NSString::intValue() const { return intValueOf(utf8_); }

int NSString::intValueOf(std::string_view text) { return static_cast<int>(parseInteger(text, INT_MIN, INT_MAX)); }

long long NSString::longLongValueOf(std::string_view text) { return parseInteger(text, LLONG_MIN, LLONG_MAX); }

double NSString::doubleValueOf(std::string_view text) { return parseDouble(text); }

NSInteger NSString::integerValue() const { return static_cast<NSInteger>(parseInteger(utf8_, LONG_MIN, LONG_MAX)); }

long long NSString::longLongValue() const { return parseInteger(utf8_, LLONG_MIN, LLONG_MAX); }

float NSString::floatValue() const { return static_cast<float>(parseDouble(utf8_)); }

double NSString::doubleValue() const { return parseDouble(utf8_); }

// True when the first character after whitespace, an optional sign and any zeros is Y, y, T, t or
// a nonzero digit: "  -007" and "yes" give true, while "0", "0.5" and "NO" give false.
bool NSString::boolValue() const {
    std::string_view s = leadingNumberText(utf8_);
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
    while (i < s.size() && s[i] == '0') ++i;
    if (i >= s.size()) return false;
    char c = s[i];
    return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
}
