/*
 * Binds the shared digest template to the service's MD2 context type, length constant and one-shot
 * and Init/Update/Final functions.
 */
#pragma once

#include "Kestrel/Encryption/Digest/KEncryptionDigestAlgorithm.h"

// MD2 (RFC 1319): 16 bytes.
class KEncryptionMD2Digest : public KEncryptionDigestAlgorithm<CC_MD2_CTX, CC_MD2_DIGEST_LENGTH, CC_MD2,
                                                               CC_MD2_Init, CC_MD2_Update, CC_MD2_Final> {
    K_CLASS(KEncryptionMD2Digest, KEncryptionDigest)

protected:
    KEncryptionMD2Digest() = default;
};
