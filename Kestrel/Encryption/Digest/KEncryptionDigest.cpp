/*
 * Computes message digests in two ways. Data is digested in one call to computeDigestForData. A
 * file is streamed in fileReadDataChunkSize_ pieces through the three context hooks: initialize,
 * then update per chunk, then finalize. Each algorithm subclass supplies those four hooks and
 * digestLength; the base here handles reading, hex text and the static class-based helpers. The
 * shared template keeps the file path's running state in the object, so one object should digest
 * one file at a time. Each static helper builds a fresh object through newDigestWithClass for
 * every call.
 */
#include "Kestrel/Encryption/Digest/KEncryptionDigest.h"

#include <vector>

#include "Kestrel/Encryption/Digest/KEncryptionMD2Digest.h"
#include "Kestrel/Encryption/Digest/KEncryptionMD4Digest.h"
#include "Kestrel/Encryption/Digest/KEncryptionMD5Digest.h"
#include "Kestrel/Encryption/Digest/KEncryptionSHA1Digest.h"
#include "Kestrel/Encryption/Digest/KEncryptionSHA224Digest.h"
#include "Kestrel/Encryption/Digest/KEncryptionSHA256Digest.h"
#include "Kestrel/Encryption/Digest/KEncryptionSHA384Digest.h"
#include "Kestrel/Encryption/Digest/KEncryptionSHA512Digest.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSStream.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"

K_DEFINE_CLASS(KEncryptionDigest)
K_DEFINE_CLASS(KEncryptionMD2Digest)
K_DEFINE_CLASS(KEncryptionMD4Digest)
K_DEFINE_CLASS(KEncryptionMD5Digest)
K_DEFINE_CLASS(KEncryptionSHA1Digest)
K_DEFINE_CLASS(KEncryptionSHA224Digest)
K_DEFINE_CLASS(KEncryptionSHA256Digest)
K_DEFINE_CLASS(KEncryptionSHA384Digest)
K_DEFINE_CLASS(KEncryptionSHA512Digest)

void KEncryptionDigest::init() {
    // Resets the chunk size on every init, so a reused object goes back to 4096-byte reads.
    fileReadDataChunkSize_ = 4096;
}

namespace {
// Writes the high nibble first and keeps leading zeros: byte 0x0a becomes "0a" and 0x3c becomes
// "3c", so the text is always twice the digest's length.
Ref<NSString> hexString(const Ref<NSData>& digest) {
    static const char digits[] = "0123456789abcdef";
    std::string text;
    text.reserve(digest->length() * 2);
    for (uint8_t byte : digest->vector()) {
        text += digits[byte >> 4];
        text += digits[byte & 15];
    }
    return NSString::fromUTF8(std::move(text));
}
}  // namespace

// Each hex variant only formats the matching byte digest below, so any assertion or exception
// comes from that digest call.
Ref<NSString> KEncryptionDigest::hexDigestStringForFile(const Ref<NSURL>& url) {
    return hexString(digestForFile(url));
}

Ref<NSString> KEncryptionDigest::hexDigestStringForData(const Ref<NSData>& data) {
    return hexString(digestForData(data));
}

Ref<NSString> KEncryptionDigest::hexDigestStringForUTF8EncodedString(const Ref<NSString>& string) {
    return hexString(digestForUTF8EncodedString(string));
}

Ref<NSData> KEncryptionDigest::digestForFile(const Ref<NSURL>& url) {
    // The stream is nil for a URL it cannot be made from, which fails the assertion below before
    // anything is read.
    Ref<NSInputStream> stream = NSInputStream::inputStreamWithURL(url);
    K_ASSERT(stream, "Invalid parameter not satisfying: readStream");
    stream->open();
    K_ASSERT(stream->streamStatus() == NSStreamStatusOpen, "Invalid parameter not satisfying: didSucceed");

    // The context is initialised before every file, so state left from an earlier file on this
    // object does not carry into this one.
    initializeContextForStream();
    std::vector<uint8_t> buffer(static_cast<size_t>(fileReadDataChunkSize_));
    bool didSucceed = true;
    while (true) {
        // read gives the bytes read, 0 at end of file and a negative count on error; an error
        // stops the loop but is reported only after cleanup.
        NSInteger count = stream->read(buffer.data(), buffer.size());
        if (count == 0) break;
        if (count < 0) {
            didSucceed = false;
            break;
        }
        updateContextWithBufferReadBytesCount(buffer.data(), count);
    }
    // The context is finalised and the stream closed even after a failed read, so both are
    // finished before the assertion can raise.
    std::vector<uint8_t> digest(static_cast<size_t>(digestLength()));
    finalizeContextToDigest(digest.data());
    stream->close();
    K_ASSERT(didSucceed, "Invalid parameter not satisfying: didSucceed");
    return NSData::dataWithVector(std::move(digest));
}

Ref<NSData> KEncryptionDigest::digestForData(const Ref<NSData>& data) {
    // The buffer is sized by the subclass's digestLength, which is exactly what
    // computeDigestForData writes.
    std::vector<uint8_t> digest(static_cast<size_t>(digestLength()));
    computeDigestForData(digest.data(), data);
    return NSData::dataWithVector(std::move(digest));
}

Ref<NSData> KEncryptionDigest::digestForUTF8EncodedString(const Ref<NSString>& string) {
    // A nil string becomes nil data, which the algorithm digests as zero bytes.
    return digestForData(string ? string->dataUsingEncoding(NSUTF8StringEncoding) : nullptr);
}

int KEncryptionDigest::digestLength() {
    // Raising never returns, so this base version gives no value; every algorithm class overrides
    // it.
    KAbstractMethodException::exceptionWithMethod("digestLength", classObject(), this, nullptr).raise();
}

void KEncryptionDigest::computeDigestForData(unsigned char*, const Ref<NSData>&) {
    KAbstractMethodException::exceptionWithMethod("computeDigest:forData:", classObject(), this, nullptr)
        .raise();
}

void KEncryptionDigest::initializeContextForStream() {
    KAbstractMethodException::exceptionWithMethod("initializeContextForStream", classObject(), this, nullptr)
        .raise();
}

void KEncryptionDigest::updateContextWithBufferReadBytesCount(const void*, long) {
    KAbstractMethodException::exceptionWithMethod("updateContextWithBuffer:readBytesCount:", classObject(),
                                                  this, nullptr)
        .raise();
}

void KEncryptionDigest::finalizeContextToDigest(unsigned char*) {
    KAbstractMethodException::exceptionWithMethod("finalizeContextToDigest:", classObject(), this, nullptr)
        .raise();
}

Ref<NSString> KEncryptionDigest::hexDigestStringForFileDigestClass(const Ref<NSURL>& url,
                                                                   const Class& digestClass) {
    // Each helper uses a new object with the default 4096-byte chunk size, so a chunk size set on
    // another object does not apply here.
    return newDigestWithClass(digestClass)->hexDigestStringForFile(url);
}

Ref<NSString> KEncryptionDigest::hexDigestStringForDataDigestClass(const Ref<NSData>& data,
                                                                   const Class& digestClass) {
    return newDigestWithClass(digestClass)->hexDigestStringForData(data);
}

Ref<NSString> KEncryptionDigest::hexDigestStringForUTF8EncodedStringDigestClass(const Ref<NSString>& string,
                                                                                const Class& digestClass) {
    return newDigestWithClass(digestClass)->hexDigestStringForUTF8EncodedString(string);
}

Ref<NSData> KEncryptionDigest::digestForFileDigestClass(const Ref<NSURL>& url, const Class& digestClass) {
    return newDigestWithClass(digestClass)->digestForFile(url);
}

Ref<NSData> KEncryptionDigest::digestForDataDigestClass(const Ref<NSData>& data, const Class& digestClass) {
    return newDigestWithClass(digestClass)->digestForData(data);
}

Ref<NSData> KEncryptionDigest::digestForUTF8EncodedStringDigestClass(const Ref<NSString>& string,
                                                                     const Class& digestClass) {
    return newDigestWithClass(digestClass)->digestForUTF8EncodedString(string);
}

Ref<KEncryptionDigest> KEncryptionDigest::newDigestWithClass(const Class& digestClass) {
    // A nil class or a class outside this hierarchy fails here, before anything is allocated.
    K_ASSERT(digestClass && digestClass->isSubclassOfClass(classObject()),
             NSString::stringWithFormat("%@ is not a subclass of %@", digestClass, classObject())->utf8());
    // The allocation is checked again after the cast, because the class test alone does not prove
    // that alloc gives a digest.
    auto digest = as<KEncryptionDigest>(digestClass->alloc());
    K_ASSERT(digest, NSString::stringWithFormat("%@ cannot be made", digestClass)->utf8());
    digest->init();
    return digest;
}

void KEncryptionDigest::setFileReadDataChunkSize(int size) {
    // Raises when the last argument, size > 0, is false; for example, 0 or -5 raises and keeps the
    // old size.
    KInvalidArgumentException::throwExceptionWithArgumentName("size", ns(size), this,
                                                              "setFileReadDataChunkSize:", nullptr, size > 0);
    fileReadDataChunkSize_ = size;
}
