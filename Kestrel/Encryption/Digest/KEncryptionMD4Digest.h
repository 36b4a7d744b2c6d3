/*
 * Binds the shared digest template to the service's MD4 context type, length constant and one-shot
 * and Init/Update/Final functions.
 */
#pragma once

#include "Kestrel/Encryption/Digest/KEncryptionDigestAlgorithm.h"

// MD4 (RFC 1320): 16 bytes.
class KEncryptionMD4Digest : public KEncryptionDigestAlgorithm<CC_MD4_CTX, CC_MD4_DIGEST_LENGTH, CC_MD4,
                                                               CC_MD4_Init, CC_MD4_Update, CC_MD4_Final> {
    K_CLASS(KEncryptionMD4Digest, KEncryptionDigest)

protected:
    KEncryptionMD4Digest() = default;
};
