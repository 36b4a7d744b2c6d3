/*
 * Binds the shared digest template to the service's SHA-256 context type, length constant and
 * one-shot and Init/Update/Final functions.
 */
#pragma once

#include "Kestrel/Encryption/Digest/KEncryptionDigestAlgorithm.h"

// SHA-256 (FIPS 180-4): 32 bytes.
class KEncryptionSHA256Digest
    : public KEncryptionDigestAlgorithm<CC_SHA256_CTX, CC_SHA256_DIGEST_LENGTH, CC_SHA256, CC_SHA256_Init,
                                        CC_SHA256_Update, CC_SHA256_Final> {
    K_CLASS(KEncryptionSHA256Digest, KEncryptionDigest)

protected:
    KEncryptionSHA256Digest() = default;
};
