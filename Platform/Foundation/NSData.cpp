/*
 * Holds bytes in a std::vector shared by NSData and its mutable subclass, and converts them to and
 * from base64, files and descriptions. Immutable data answers copy with itself, while mutable data
 * copies into new objects in both directions. Reading goes through readBoundedRegularFile, and
 * writing through writeFileAtomically or writeFileInPlace with mode 0600. subdataWithRange and
 * replaceBytesInRange throw NSRangeException when the start lies past the end.
 */
#include "Platform/Foundation/NSData.h"

#include <algorithm>
#include <cstring>

#include "Platform/Foundation/BoundedFileRead.h"
#include "Platform/Foundation/FileWriting.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(NSData)
K_DEFINE_CLASS(NSMutableData)

Ref<NSData> NSData::data() { return make<NSData>(); }

Ref<NSData> NSData::dataWithBytes(const void* bytes, NSUInteger length) {
    auto d = make<NSData>();
    // A zero length never touches bytes, so (nullptr, 0) gives empty data.
    if (length) {
        const auto* p = static_cast<const uint8_t*>(bytes);
        d->bytes_.assign(p, p + length);
    }
    return d;
}

Ref<NSData> NSData::dataWithData(const Ref<NSData>& other) {
    auto d = make<NSData>();
    if (other) d->bytes_ = other->bytes_;
    return d;
}

Ref<NSData> NSData::dataWithVector(std::vector<uint8_t> bytes) {
    auto d = make<NSData>();
    d->bytes_ = std::move(bytes);
    return d;
}

Ref<NSData> NSData::dataWithContentsOfFile(const Ref<NSString>& path, Ref<NSError>* error) {
    return readBoundedRegularFile(path, error);
}

namespace {
// A symbol's index in this string is its 6-bit value, for both the encoder and the decoder.
const char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

Ref<NSData> NSData::dataWithBase64EncodedString(const Ref<NSString>& text) {
    if (!text) return nullptr;
    std::vector<uint8_t> out;
    uint32_t accumulator = 0;
    int bits = 0;
    int padding = 0;
    size_t symbols = 0;
    for (char c : text->utf8()) {
        // '=' counts toward the length check but adds no bits; any symbol after it makes the text
        // invalid.
        if (c == '=') {
            ++padding;
            ++symbols;
            continue;
        }
        const char* at = std::strchr(kBase64, c);
        // strchr also finds the table's terminating NUL, so a NUL byte is refused explicitly.
        // Whitespace and line breaks are refused too.
        if (!at || c == 0 || padding) return nullptr;
        accumulator = (accumulator << 6) | static_cast<uint32_t>(at - kBase64);
        bits += 6;
        ++symbols;
        // Emits a byte once eight bits have collected. Only the low bits of accumulator are read,
        // so bits shifted past the top do not matter: "TWE=" yields 77 then 97, the bytes of "Ma".
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<uint8_t>((accumulator >> bits) & 0xFF));
        }
    }
    // The symbol count, padding included, must be a multiple of four with at most two '='. An
    // empty string passes and yields empty data.
    if (symbols % 4 || padding > 2) return nullptr;
    return dataWithVector(std::move(out));
}

void NSData::getBytes(void* buffer, NSUInteger length) const {
    // Copies at most length() bytes; the rest of a larger buffer is left as it was.
    std::memcpy(buffer, bytes_.data(), std::min<NSUInteger>(length, bytes_.size()));
}

Ref<NSData> NSData::subdataWithRange(NSRange range) const {
    // Written as length > size - location so that location + length cannot overflow.
    if (range.location > bytes_.size() || range.length > bytes_.size() - range.location) {
        throw NSException(NSRangeException, "-[NSData subdataWithRange:]: range out of bounds");
    }
    return dataWithBytes(bytes_.data() + range.location, range.length);
}

Ref<NSString> NSData::base64EncodedString() const {
    std::string out;
    size_t i = 0;
    // Each full group of three bytes becomes four symbols. A leftover one or two bytes becomes two
    // or three symbols plus '=' padding, so "Ma" encodes to "TWE=".
    for (; i + 2 < bytes_.size(); i += 3) {
        uint32_t n = (bytes_[i] << 16) | (bytes_[i + 1] << 8) | bytes_[i + 2];
        out += kBase64[n >> 18];
        out += kBase64[(n >> 12) & 63];
        out += kBase64[(n >> 6) & 63];
        out += kBase64[n & 63];
    }
    if (i + 1 == bytes_.size()) {
        uint32_t n = bytes_[i] << 16;
        out += kBase64[n >> 18];
        out += kBase64[(n >> 12) & 63];
        out += "==";
    } else if (i + 2 == bytes_.size()) {
        uint32_t n = (bytes_[i] << 16) | (bytes_[i + 1] << 8);
        out += kBase64[n >> 18];
        out += kBase64[(n >> 12) & 63];
        out += kBase64[(n >> 6) & 63];
        out += '=';
    }
    return NSString::fromUTF8(std::move(out));
}

bool NSData::writeToFile(const Ref<NSString>& path, bool atomically, Ref<NSError>* error) const {
    if (!path) {
        // A null path fails with a generic Cocoa write error, since there is no POSIX code to
        // report.
        if (error) *error = NSError::errorWithDomain(NSCocoaErrorDomain, NSFileWriteUnknownError, nullptr);
        return false;
    }
    const std::string target = path->utf8();
    const int code = atomically ? writeFileAtomically(target, bytes_.data(), bytes_.size(), 0600)
                                : writeFileInPlace(target, bytes_.data(), bytes_.size(), 0600);
    if (code == 0) return true;
    if (error) *error = NSError::errorWithPOSIXCode(code, path);
    return false;
}

Ref<NSString> NSData::description() const { return NSDescription::describe(*this); }

NSUInteger NSData::hash() const {
    // Only the first 80 bytes are hashed. Equal data always hashes equally, while long data that
    // differs only later collides.
    return std::hash<std::string_view>{}(view().substr(0, std::min<size_t>(bytes_.size(), 80)));
}

bool NSData::isEqualToObject(const NSObject& other) const {
    auto* data = dynamic_cast<const NSData*>(&other);
    return data && data->bytes_ == bytes_;
}

// Immutable data is shared rather than copied; NSMutableData overrides this to return a snapshot.
Id NSData::copy() const { return self(); }

Id NSData::mutableCopy() const { return NSMutableData::dataWithData(self<NSData>()); }

Ref<NSMutableData> NSMutableData::data() { return make<NSMutableData>(); }

Ref<NSMutableData> NSMutableData::dataWithLength(NSUInteger length) {
    auto d = make<NSMutableData>();
    d->bytes_.resize(length);
    return d;
}

Ref<NSMutableData> NSMutableData::dataWithCapacity(NSUInteger capacity) {
    auto d = make<NSMutableData>();
    d->bytes_.reserve(capacity);
    return d;
}

Ref<NSMutableData> NSMutableData::dataWithBytes(const void* bytes, NSUInteger length) {
    auto d = make<NSMutableData>();
    d->appendBytes(bytes, length);
    return d;
}

Ref<NSMutableData> NSMutableData::dataWithData(const Ref<NSData>& other) {
    auto d = make<NSMutableData>();
    if (other) d->bytes_ = other->vector();
    return d;
}

void NSMutableData::appendBytes(const void* bytes, NSUInteger length) {
    if (!length) return;
    const auto* p = static_cast<const uint8_t*>(bytes);
    bytes_.insert(bytes_.end(), p, p + length);
}

void NSMutableData::appendData(const Ref<NSData>& other) {
    if (other) appendBytes(other->bytes(), other->length());
}

void NSMutableData::setData(const Ref<NSData>& other) {
    if (other.get() == this) return;
    bytes_ = other ? other->vector() : std::vector<uint8_t>();
}

void NSMutableData::replaceBytesInRange(NSRange range, const void* bytes, NSUInteger length) {
    // Only the start is checked and an end past the buffer is clamped: range {8, 5} on 10 bytes
    // replaces bytes 8 and 9.
    if (range.location > bytes_.size()) {
        throw NSException(NSRangeException, "-[NSMutableData replaceBytesInRange:withBytes:length:]: range out of bounds");
    }
    NSUInteger end = std::min<NSUInteger>(NSMaxRange(range), bytes_.size());
    const auto* p = static_cast<const uint8_t*>(bytes);
    // Copies the new bytes before erasing, so a source pointing into this buffer is still read
    // intact.
    std::vector<uint8_t> replacement(p, p + length);
    bytes_.erase(bytes_.begin() + range.location, bytes_.begin() + end);
    bytes_.insert(bytes_.begin() + range.location, replacement.begin(), replacement.end());
}

void NSMutableData::resetBytesInRange(NSRange range) {
    // A range past the end grows the buffer first, and the added bytes are zero as well.
    if (NSMaxRange(range) > bytes_.size()) bytes_.resize(NSMaxRange(range));
    std::fill(bytes_.begin() + range.location, bytes_.begin() + NSMaxRange(range), 0);
}

// Returns an immutable NSData holding a copy of the current bytes.
Id NSMutableData::copy() const { return NSData::dataWithData(self<NSData>()); }
