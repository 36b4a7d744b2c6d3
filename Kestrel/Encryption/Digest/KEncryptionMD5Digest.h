/*
 * Binds the shared digest template to the service's MD5 context type, length constant and one-shot
 * and Init/Update/Final functions.
 */
#pragma once

#include "Kestrel/Encryption/Digest/KEncryptionDigestAlgorithm.h"

// MD5 (RFC 1321): 16 bytes.
class KEncryptionMD5Digest : public KEncryptionDigestAlgorithm<CC_MD5_CTX, CC_MD5_DIGEST_LENGTH, CC_MD5,
                                                               CC_MD5_Init, CC_MD5_Update, CC_MD5_Final> {
    K_CLASS(KEncryptionMD5Digest, KEncryptionDigest)

protected:
    KEncryptionMD5Digest() = default;
};
