#pragma once
#include "Platform/Foundation/NSObject.h"

// Message digests of data, of the UTF-8 bytes of a string, or of a file read in chunks, as bytes or as
// lower-case hexadecimal text. KEncryptionDigest is abstract: each subclass computes one algorithm
// (KEncryptionMD2Digest ... KEncryptionSHA512Digest) with the cryptography service.
//
//   auto hex = KEncryptionDigest::hexDigestStringForUTF8EncodedStringDigestClass(text,
//                                                                                 KEncryptionMD5Digest::classObject());


class KEncryptionDigest : public NSObject {
    K_CLASS(KEncryptionDigest, NSObject)

    // A chunk size of 4096 bytes.
    void init();

    // Two lower-case hexadecimal digits per byte of the digest below; "" for a digest of no bytes.
    Ref<NSString> hexDigestStringForFile(const Ref<NSURL>& url);
    Ref<NSString> hexDigestStringForData(const Ref<NSData>& data);
    Ref<NSString> hexDigestStringForUTF8EncodedString(const Ref<NSString>& string);

    // The digest of the file's bytes, read fileReadDataChunkSize bytes at a time. A file that cannot be
    // opened or read fails an assertion ("Invalid parameter not satisfying: readStream" / "didSucceed").
    Ref<NSData> digestForFile(const Ref<NSURL>& url);
    // nil data digests no bytes.
    Ref<NSData> digestForData(const Ref<NSData>& data);
    Ref<NSData> digestForUTF8EncodedString(const Ref<NSString>& string);

    // What each algorithm provides; the base raises KAbstractMethodException.
    virtual int digestLength();
    // "computeDigest:forData:": the one-shot digest of the data's bytes into digestLength bytes.
    virtual void computeDigestForData(unsigned char* output, const Ref<NSData>& data);
    virtual void initializeContextForStream();
    virtual void updateContextWithBufferReadBytesCount(const void* buffer, long readBytesCount);
    virtual void finalizeContextToDigest(unsigned char* output);

    // The instance methods above on a new digest of the class.
    static Ref<NSString> hexDigestStringForFileDigestClass(const Ref<NSURL>& url, const Class& digestClass);
    static Ref<NSString> hexDigestStringForDataDigestClass(const Ref<NSData>& data, const Class& digestClass);
    static Ref<NSString> hexDigestStringForUTF8EncodedStringDigestClass(const Ref<NSString>& string,
                                                                        const Class& digestClass);
    static Ref<NSData> digestForFileDigestClass(const Ref<NSURL>& url, const Class& digestClass);
    static Ref<NSData> digestForDataDigestClass(const Ref<NSData>& data, const Class& digestClass);
    static Ref<NSData> digestForUTF8EncodedStringDigestClass(const Ref<NSString>& string,
                                                             const Class& digestClass);

    // A new, initialised digest of the class; a class that is not a digest class fails the assertion
    // "%@ is not a subclass of %@".
    static Ref<KEncryptionDigest> newDigestWithClass(const Class& digestClass);

    int fileReadDataChunkSize() const { return fileReadDataChunkSize_; }
    // At least 1 byte; other sizes raise KInvalidArgumentException.
    void setFileReadDataChunkSize(int size);

protected:
    KEncryptionDigest() = default;

private:
    int fileReadDataChunkSize_ = 4096;
};
