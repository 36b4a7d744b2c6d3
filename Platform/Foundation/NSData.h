#pragma once
// Bytes.

#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/NSObject.h"

class NSData : public NSObject {
    K_CLASS(NSData, NSObject)

    static Ref<NSData> data();
    static Ref<NSData> dataWithBytes(const void* bytes, NSUInteger length);
    static Ref<NSData> dataWithData(const Ref<NSData>& other);
    static Ref<NSData> dataWithVector(std::vector<uint8_t> bytes);
    // nil, with an error, when the file cannot be read; only a regular file is read, up to a limit
    // (readBoundedRegularFile).
    static Ref<NSData> dataWithContentsOfFile(const Ref<NSString>& path, Ref<NSError>* error = nullptr);
    // nil when the text is not base64.
    static Ref<NSData> dataWithBase64EncodedString(const Ref<NSString>& text);

    const uint8_t* bytes() const { return bytes_.data(); }
    NSUInteger length() const { return bytes_.size(); }
    const std::vector<uint8_t>& vector() const { return bytes_; }
    std::string_view view() const { return {reinterpret_cast<const char*>(bytes_.data()), bytes_.size()}; }
    void getBytes(void* buffer, NSUInteger length) const;
    Ref<NSData> subdataWithRange(NSRange range) const;
    bool isEqualToData(const Ref<NSData>& other) const { return other && other->bytes_ == bytes_; }
    Ref<NSString> base64EncodedString() const;
    // Writes the bytes; atomically means through a new file beside it renamed into place, so that a failed
    // write (a full disk: ENOSPC, a file-size limit: EFBIG) leaves the previous file whole. Only a regular
    // file is written in place. false with the POSIX error when the write fails.
    bool writeToFile(const Ref<NSString>& path, bool atomically, Ref<NSError>* error = nullptr) const;

    // "<01020304 05060708>"
    Ref<NSString> description() const override;
    void appendDescription(NSDescription::Text& out, int level) const override;
    NSUInteger hash() const override;
    Id copy() const override;
    Id mutableCopy() const override;

protected:
    NSData() = default;
    bool isEqualToObject(const NSObject& other) const override;
    std::vector<uint8_t> bytes_;
};

class NSMutableData : public NSData {
    K_CLASS(NSMutableData, NSData)

    static Ref<NSMutableData> data();
    static Ref<NSMutableData> dataWithLength(NSUInteger length);
    static Ref<NSMutableData> dataWithCapacity(NSUInteger capacity);
    static Ref<NSMutableData> dataWithBytes(const void* bytes, NSUInteger length);
    static Ref<NSMutableData> dataWithData(const Ref<NSData>& other);

    uint8_t* mutableBytes() { return bytes_.data(); }
    std::vector<uint8_t>& mutableVector() { return bytes_; }
    void appendBytes(const void* bytes, NSUInteger length);
    void appendData(const Ref<NSData>& other);
    void setLength(NSUInteger length) { bytes_.resize(length); }
    void increaseLengthBy(NSUInteger extra) { bytes_.resize(bytes_.size() + extra); }
    void setData(const Ref<NSData>& other);
    void replaceBytesInRange(NSRange range, const void* bytes, NSUInteger length);
    void resetBytesInRange(NSRange range);

    Id copy() const override;

protected:
    NSMutableData() = default;
};
