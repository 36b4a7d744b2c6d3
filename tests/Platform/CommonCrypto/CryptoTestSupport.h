/*
 * Converts between hexadecimal text and byte vectors for known-answer tests: bytes parses digit
 * pairs, hex prints lower-case digits, and normalized runs text through both to compare vectors
 * regardless of spacing or case.
 */
#pragma once
// Hexadecimal text for known-answer vectors.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace crypto_test {

// The bytes of hexadecimal text; spaces are skipped.
inline std::vector<uint8_t> bytes(std::string_view text) {
    // Letters are lower-cased by setting bit 0x20, so 'A' and 'a' both give 10.
    auto value = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    std::vector<uint8_t> out;
    // Holds the pending high digit, or -1 when none; a lone final digit is never pushed.
    int high = -1;
    for (char c : text) {
        if (c == ' ') continue;
        if (high < 0) {
            high = value(c);
        } else {
            // For "A5": (10 << 4) | 5 gives 0xa5.
            out.push_back(static_cast<uint8_t>(high << 4 | value(c)));
            high = -1;
        }
    }
    return out;
}

inline std::string hex(const void* data, size_t length) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < length; ++i) {
        uint8_t b = static_cast<const uint8_t*>(data)[i];
        out += digits[b >> 4];
        out += digits[b & 15];
    }
    return out;
}

// size() counts elements, so this prints whole bytes only for byte-sized element types.
template <class Container>
std::string hex(const Container& c) {
    return hex(c.data(), c.size());
}

// Hexadecimal text without spaces, lower-cased.
inline std::string normalized(std::string_view text) { return hex(bytes(text)); }

inline std::vector<uint8_t> repeated(uint8_t byte, size_t count) { return std::vector<uint8_t>(count, byte); }

inline std::vector<uint8_t> text(std::string_view s) { return {s.begin(), s.end()}; }

}  // namespace crypto_test
