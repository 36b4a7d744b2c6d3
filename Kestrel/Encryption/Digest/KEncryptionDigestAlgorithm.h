#pragma once
// The implementation that every concrete digest class shares: the cryptography service's one-shot
// function for data, and its Init/Update/Final functions on the object's own context for files.

#include <limits>

#include "Kestrel/Encryption/Digest/KEncryptionDigest.h"
#include "Platform/CommonCrypto/CommonDigest.h"
#include "Platform/Foundation/NSData.h"

template <class Context, int Length, unsigned char* (*OneShot)(const void*, CC_LONG, unsigned char*),
          int (*Init)(Context*), int (*Update)(Context*, const void*, CC_LONG),
          int (*Final)(unsigned char*, Context*)>
class KEncryptionDigestAlgorithm : public KEncryptionDigest {
public:
    int digestLength() override { return Length; }

    void computeDigestForData(unsigned char* output, const Ref<NSData>& data) override {
        const uint8_t* bytes = data ? data->bytes() : nullptr;
        NSUInteger length = data ? data->length() : 0;
        if (length <= std::numeric_limits<CC_LONG>::max()) {
            OneShot(bytes, static_cast<CC_LONG>(length), output);
            return;
        }
        // Longer than the one-shot function takes: in pieces.
        Context c;
        Init(&c);
        for (NSUInteger at = 0; at < length;) {
            CC_LONG piece =
                static_cast<CC_LONG>(std::min<NSUInteger>(length - at, std::numeric_limits<CC_LONG>::max()));
            Update(&c, bytes + at, piece);
            at += piece;
        }
        Final(output, &c);
    }

    void initializeContextForStream() override { Init(&context_); }

    void updateContextWithBufferReadBytesCount(const void* buffer, long readBytesCount) override {
        if (readBytesCount > 0) Update(&context_, buffer, static_cast<CC_LONG>(readBytesCount));
    }

    void finalizeContextToDigest(unsigned char* output) override { Final(output, &context_); }

protected:
    KEncryptionDigestAlgorithm() = default;

private:
    Context context_{};  // the running state, used while a file is digested
};
