/*
 * Binds the shared digest template to SHA-224's own functions and length, which run on the SHA-256
 * context type.
 */
#pragma once

#include "Kestrel/Encryption/Digest/KEncryptionDigestAlgorithm.h"

// SHA-224 (FIPS 180-4): 28 bytes.
class KEncryptionSHA224Digest
    : public KEncryptionDigestAlgorithm<CC_SHA256_CTX, CC_SHA224_DIGEST_LENGTH, CC_SHA224, CC_SHA224_Init,
                                        CC_SHA224_Update, CC_SHA224_Final> {
    K_CLASS(KEncryptionSHA224Digest, KEncryptionDigest)

protected:
    KEncryptionSHA224Digest() = default;
};
