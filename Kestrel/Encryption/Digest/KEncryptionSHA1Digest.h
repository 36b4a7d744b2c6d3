/*
 * Binds the shared digest template to the service's SHA-1 context type, length constant and
 * one-shot and Init/Update/Final functions.
 */
#pragma once

#include "Kestrel/Encryption/Digest/KEncryptionDigestAlgorithm.h"

// SHA-1 (FIPS 180-4): 20 bytes.
class KEncryptionSHA1Digest : public KEncryptionDigestAlgorithm<CC_SHA1_CTX, CC_SHA1_DIGEST_LENGTH, CC_SHA1,
                                                                CC_SHA1_Init, CC_SHA1_Update, CC_SHA1_Final> {
    K_CLASS(KEncryptionSHA1Digest, KEncryptionDigest)

protected:
    KEncryptionSHA1Digest() = default;
};
