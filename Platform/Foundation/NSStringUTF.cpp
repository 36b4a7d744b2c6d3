/*
 * Converts between UTF-8, UTF-16 and single code points. decode is the basic step: toUTF16 and
 * isValidUTF8 walk UTF-8 text through it, while fromUTF16 joins surrogate pairs into code points
 * and encodes each with fromCodePoint. None of these throws on malformed input, which becomes
 * U+FFFD instead.
 */
#include "Platform/Foundation/NSStringUTF.h"

namespace NSStringUTF {

// index must be below the text's size. A bad sequence advances one byte only, so the next byte is
// tried as a fresh start.
char32_t decode(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = byte(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // extra counts the continuation bytes. A lead from 0x80 to 0xBF is a stray continuation byte.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : -1;
    if (extra < 0 || c > 0xF4 || i + extra >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead's payload bits. For C3 A9: 0xC3 & 0x1F is 0x03, then (0x03 << 6) |
    // 0x29 gives U+00E9.
    char32_t cp = c & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char cc = byte(i + k);
        if ((cc & 0xC0) != 0x80) {
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (cc & 0x3F);
    }
    static const char32_t minimum[] = {0, 0x80, 0x800, 0x10000};
    // Rejects overlong forms such as C0 80 (0 is below 0x80), values past U+10FFFF, and
    // surrogates.
    if (cp < minimum[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        ++i;
        return 0xFFFD;
    }
    i += extra + 1;
    return cp;
}

bool isValidUTF8(std::string_view s) {
    size_t i = 0;
    while (i < s.size()) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            continue;
        }
        size_t start = i;
        char32_t cp = decode(s, i);
        if (cp == 0xFFFD) {
            // U+FFFD itself is valid text: it takes three bytes.
            if (i - start != 3) return false;
        }
    }
    return true;
}

// Nothing is checked here, so cp must already be a valid code point.
std::string fromCodePoint(char32_t cp) {
    std::string out;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
    return out;
}

std::u16string toUTF16(std::string_view s) {
    std::u16string out;
    // UTF-8 never uses fewer bytes than UTF-16 uses units, so the reserve is an upper bound.
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        char32_t cp = decode(s, i);
        // For example, U+1F600 minus 0x10000 is 0xF600, which splits into 0xD83D and 0xDE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (cp >> 10));
            out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
        } else {
            out += static_cast<char16_t>(cp);
        }
    }
    return out;
}

std::string fromUTF16(std::u16string_view s) {
    std::string out;
    out.reserve(s.size());
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 1 < s.size() && s[i + 1] >= 0xDC00 && s[i + 1] <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[i + 1] - 0xDC00);
            ++i;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;  // a lone surrogate has no UTF-8 form
        }
        out += fromCodePoint(cp);
    }
    return out;
}

}  // namespace NSStringUTF
