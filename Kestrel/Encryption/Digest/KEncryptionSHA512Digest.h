/*
 * Binds the shared digest template to the service's SHA-512 context type, length constant and
 * one-shot and Init/Update/Final functions.
 */
#pragma once

#include "Kestrel/Encryption/Digest/KEncryptionDigestAlgorithm.h"

// SHA-512 (FIPS 180-4): 64 bytes.
class KEncryptionSHA512Digest
    : public KEncryptionDigestAlgorithm<CC_SHA512_CTX, CC_SHA512_DIGEST_LENGTH, CC_SHA512, CC_SHA512_Init,
                                        CC_SHA512_Update, CC_SHA512_Final> {
    K_CLASS(KEncryptionSHA512Digest, KEncryptionDigest)

protected:
    KEncryptionSHA512Digest() = default;
};
