// Text in other encodings: reading bytes and files of an encoding into a string, and writing one out.
#include "Platform/Foundation/NSString.h"

#include <algorithm>
#include <string>

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSStringUTF.h"

// Nil data gives nil.
Ref<NSString> NSString::stringWithData(const Ref<NSData>& data, NSStringEncoding encoding) {
    if (!data) return nullptr;
    return stringWithBytes(data->bytes(), data->length(), encoding);
}

Ref<NSString> NSString::stringWithBytes(const void* bytes, NSUInteger length, NSStringEncoding encoding) {
    // Each supported encoding has its own case; any other value falls through to nil at the end.
    const auto* p = static_cast<const unsigned char*>(bytes);
    switch (encoding) {
        case NSUTF8StringEncoding:
            // Checked as UTF-8, so invalid bytes give nil.
            return stringWithUTF8String(std::string_view(reinterpret_cast<const char*>(p), length));
        case NSASCIIStringEncoding: {
            for (NSUInteger k = 0; k < length; ++k) {
                // Any byte of 0x80 or more gives nil; otherwise the bytes are already valid UTF-8
                // and are stored as they are.
                if (p[k] >= 0x80) return nullptr;
            }
            return make<NSString>(std::string(reinterpret_cast<const char*>(p), length));
        }
        case NSISOLatin1StringEncoding: {
            std::string out;
            // Every byte is the code point of the same value, so this never fails; for example,
            // 0xE9 becomes two UTF-8 bytes.
            for (NSUInteger k = 0; k < length; ++k) out += NSStringUTF::fromCodePoint(p[k]);
            return make<NSString>(std::move(out));
        }
        case NSUTF16StringEncoding:
        case NSUTF16BigEndianStringEncoding:
        case NSUTF16LittleEndianStringEncoding: {
            // An odd byte count cannot hold whole units.
            if (length % 2) return nullptr;
            // Both named byte orders are fixed; unmarked NSUTF16StringEncoding defaults to
            // big-endian.
            bool big = encoding != NSUTF16LittleEndianStringEncoding;
            NSUInteger k = 0;
            // A byte-order mark is read and skipped only for unmarked UTF-16: FF FE means
            // little-endian and FE FF means big-endian. With an explicit byte order, those two
            // bytes stay as a character.
            if (encoding == NSUTF16StringEncoding && length >= 2) {
                if (p[0] == 0xFF && p[1] == 0xFE) big = false, k = 2;
                else if (p[0] == 0xFE && p[1] == 0xFF) k = 2;
            }
            std::u16string units;
            // Builds each unit from two bytes in the chosen order.
            for (; k + 1 < length; k += 2) units += static_cast<char16_t>(big ? (p[k] << 8) | p[k + 1] : (p[k + 1] << 8) | p[k]);
            // Each high surrogate must be followed by a low one, and a low one on its own is
            // rejected. For example, D83D DE00 passes, while a lone D83D or DE00 gives nil.
            for (size_t u = 0; u < units.size(); ++u) {
                char16_t c = units[u];
                if (c >= 0xD800 && c <= 0xDBFF) {
                    if (u + 1 >= units.size() || units[u + 1] < 0xDC00 || units[u + 1] > 0xDFFF) return nullptr;
                    ++u;
                } else if (c >= 0xDC00 && c <= 0xDFFF) {
                    return nullptr;
                }
            }
            return make<NSString>(NSStringUTF::fromUTF16(units));
        }
        case NSUTF32StringEncoding:
        case NSUTF32BigEndianStringEncoding:
        case NSUTF32LittleEndianStringEncoding: {
            // The byte count must be a multiple of 4.
            if (length % 4) return nullptr;
            bool big = encoding != NSUTF32LittleEndianStringEncoding;
            NSUInteger k = 0;
            if (encoding == NSUTF32StringEncoding && length >= 4) {
                // Same byte-order mark rule as UTF-16, with the four-byte marks FF FE 00 00 and 00
                // 00 FE FF.
                if (p[0] == 0xFF && p[1] == 0xFE && p[2] == 0 && p[3] == 0) big = false, k = 4;
                else if (p[0] == 0 && p[1] == 0 && p[2] == 0xFE && p[3] == 0xFF) k = 4;
            }
            std::string out;
            for (; k + 3 < length; k += 4) {
                char32_t cp = big ? (char32_t(p[k]) << 24) | (p[k + 1] << 16) | (p[k + 2] << 8) | p[k + 3]
                                  : (char32_t(p[k + 3]) << 24) | (p[k + 2] << 16) | (p[k + 1] << 8) | p[k];
                // Rejects values beyond 0x10FFFF and surrogate code points, which cannot be
                // encoded as UTF-8.
                if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return nullptr;
                out += NSStringUTF::fromCodePoint(cp);
            }
            return make<NSString>(std::move(out));
        }
    }
    return nullptr;
}

Ref<NSString> NSString::stringWithContentsOfFile(const Ref<NSString>& path, NSStringEncoding encoding,
                                                 Ref<NSError>* error) {
    // On a read failure the error is whatever NSData left in it.
    Ref<NSData> data = NSData::dataWithContentsOfFile(path, error);
    if (!data) return nullptr;
    Ref<NSString> text = stringWithData(data, encoding);
    // A decoding failure replaces the error with NSFileReadInapplicableStringEncodingError, naming
    // only the file's last path component.
    if (!text && error) {
        *error = NSError::errorWithDomain(NSCocoaErrorDomain, NSFileReadInapplicableStringEncodingError,
                                          NSError::userInfoWithDescription(stringWithFormat(
                                              "The file “%@” couldn’t be opened using the text encoding given.",
                                              path ? path->lastPathComponent() : nullptr)));
    }
    return text;
}

Ref<NSData> NSString::dataUsingEncoding(NSStringEncoding encoding) const {
    switch (encoding) {
        case NSUTF8StringEncoding:
            // The stored bytes are already UTF-8.
            return NSData::dataWithBytes(utf8_.data(), utf8_.size());
        case NSASCIIStringEncoding:
            // Uses the cached ASCII check; any non-ASCII text gives nil.
            if (!isASCII()) return nullptr;
            return NSData::dataWithBytes(utf8_.data(), utf8_.size());
        case NSISOLatin1StringEncoding: {
            std::string out;
            size_t i = 0;
            while (i < utf8_.size()) {
                char32_t cp = NSStringUTF::decode(utf8_, i);
                // Any code point above 0xFF cannot be written in Latin-1, so it gives nil.
                if (cp > 0xFF) return nullptr;
                out += static_cast<char>(cp);
            }
            return NSData::dataWithBytes(out.data(), out.size());
        }
        case NSUTF16StringEncoding:
        case NSUTF16BigEndianStringEncoding:
        case NSUTF16LittleEndianStringEncoding: {
            std::string out;
            bool little = encoding == NSUTF16LittleEndianStringEncoding;
            // Unmarked UTF-16 is written with a big-endian FE FF mark followed by big-endian
            // units; little-endian is used only when asked for by name.
            if (encoding == NSUTF16StringEncoding) out += "\xFE\xFF";
            // Code points above 0xFFFF arrive here as surrogate pairs, each unit written as two
            // bytes.
            for (char16_t u : utf16()) {
                char hi = static_cast<char>(u >> 8), lo = static_cast<char>(u & 0xFF);
                out += little ? lo : hi;
                out += little ? hi : lo;
            }
            return NSData::dataWithBytes(out.data(), out.size());
        }
        case NSUTF32StringEncoding:
        case NSUTF32BigEndianStringEncoding:
        case NSUTF32LittleEndianStringEncoding: {
            std::string out;
            bool little = encoding == NSUTF32LittleEndianStringEncoding;
            // The explicit length is needed because the literal starts with NUL bytes and would
            // otherwise give empty text.
            if (encoding == NSUTF32StringEncoding) out += std::string("\0\0\xFE\xFF", 4);
            size_t i = 0;
            while (i < utf8_.size()) {
                char32_t cp = NSStringUTF::decode(utf8_, i);
                // The bytes start in big-endian order and are reversed for little-endian.
                char b[4] = {char(cp >> 24), char((cp >> 16) & 0xFF), char((cp >> 8) & 0xFF), char(cp & 0xFF)};
                if (little) std::reverse(b, b + 4);
                out.append(b, 4);
            }
            return NSData::dataWithBytes(out.data(), out.size());
        }
    }
    // An unsupported encoding gives nil.
    return nullptr;
}

bool NSString::writeToFile(const Ref<NSString>& path, bool atomically, NSStringEncoding encoding,
                           Ref<NSError>* error) const {
    Ref<NSData> data = dataUsingEncoding(encoding);
    // Text that cannot be encoded is reported with no userInfo, and the file is not touched.
    if (!data) {
        if (error) {
            *error = NSError::errorWithDomain(NSCocoaErrorDomain, NSFileWriteInapplicableStringEncodingError,
                                              nullptr);
        }
        return false;
    }
    // Errors from the write itself come from NSData.
    return data->writeToFile(path, atomically, error);
}
