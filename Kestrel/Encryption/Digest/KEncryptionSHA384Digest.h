/*
 * Binds the shared digest template to SHA-384's own functions and length, which run on the SHA-512
 * context type.
 */
#pragma once

#include "Kestrel/Encryption/Digest/KEncryptionDigestAlgorithm.h"

// SHA-384 (FIPS 180-4): 48 bytes.
class KEncryptionSHA384Digest
    : public KEncryptionDigestAlgorithm<CC_SHA512_CTX, CC_SHA384_DIGEST_LENGTH, CC_SHA384, CC_SHA384_Init,
                                        CC_SHA384_Update, CC_SHA384_Final> {
    K_CLASS(KEncryptionSHA384Digest, KEncryptionDigest)

protected:
    KEncryptionSHA384Digest() = default;
};
