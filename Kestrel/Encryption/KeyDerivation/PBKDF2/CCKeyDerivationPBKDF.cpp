/*
 * Computes PBKDF2 as a loop over output blocks. Each block is the XOR of a chain of HMACs: the
 * first HMAC is over the salt followed by the block's index, and each later one is over the
 * previous result. Fixed stack buffers sized for the largest salt and digest mean nothing is
 * allocated.
 */
#include "Kestrel/Encryption/KeyDerivation/PBKDF2/CCKeyDerivationPBKDF.h"

#include <string.h>

#include "Platform/CommonCrypto/CommonDigest.h"
#include "Platform/CommonCrypto/CommonHMAC.h"

namespace {
// The message buffer holds at most this much salt plus a 4-byte index, so a longer salt is refused
// before the memcpy into it.
constexpr size_t kCCMaxSaltLength = 132;
// SHA-512's output is the largest among the accepted functions, so U and T fit every one of them.
constexpr size_t kMaxOutputLength = CC_SHA512_DIGEST_LENGTH;
}  // namespace

extern "C" int CCKeyDerivationPBKDF(CCPBKDFAlgorithm algorithm, const char* password, size_t passwordLen,
                                    const uint8_t* salt, size_t saltLen, CCPseudoRandomAlgorithm prf,
                                    unsigned rounds, uint8_t* derivedKey, size_t derivedKeyLen) {
    if (algorithm != kCCPBKDF2 || saltLen == 0 || saltLen > kCCMaxSaltLength || rounds == 0 ||
        derivedKeyLen == 0) {
        return -1;
    }
    if (!salt || !derivedKey || (!password && passwordLen)) return -1;
    CCHmacAlgorithm hmac;
    size_t h;  // the output length of the pseudo-random function
    switch (prf) {
        case kCCPRFHmacAlgSHA1:
            hmac = kCCHmacAlgSHA1, h = CC_SHA1_DIGEST_LENGTH;
            break;
        case kCCPRFHmacAlgSHA224:
            hmac = kCCHmacAlgSHA224, h = CC_SHA224_DIGEST_LENGTH;
            break;
        case kCCPRFHmacAlgSHA256:
            hmac = kCCHmacAlgSHA256, h = CC_SHA256_DIGEST_LENGTH;
            break;
        case kCCPRFHmacAlgSHA384:
            hmac = kCCHmacAlgSHA384, h = CC_SHA384_DIGEST_LENGTH;
            break;
        case kCCPRFHmacAlgSHA512:
            hmac = kCCHmacAlgSHA512, h = CC_SHA512_DIGEST_LENGTH;
            break;
        default:
            return -1;
    }
    const size_t blocks = (derivedKeyLen + h - 1) / h;
    // The index is written as four bytes, so more blocks than 2^32-1 could not be numbered.
    if (blocks > 0xffffffffu) return -1;

    uint8_t message[kCCMaxSaltLength + 4];  // the salt, then the block index
    uint8_t U[kMaxOutputLength];
    uint8_t T[kMaxOutputLength];
    memcpy(message, salt, saltLen);
    memset(derivedKey, 0, derivedKeyLen);

    // The password's inner and outer HMAC states are computed once; each round then costs two
    // compressions of the hash.
    CCHmacContext ctx;
    CCHmacInit(&ctx, hmac, password, passwordLen);
    for (size_t block = 1; block <= blocks; ++block) {
        // The big-endian 32-bit block number goes after the salt, so U1 = HMAC(password, salt ||
        // block).
        message[saltLen] = static_cast<uint8_t>(block >> 24);
        message[saltLen + 1] = static_cast<uint8_t>(block >> 16);
        message[saltLen + 2] = static_cast<uint8_t>(block >> 8);
        message[saltLen + 3] = static_cast<uint8_t>(block);
        CCHmacUpdate(&ctx, message, saltLen + 4);
        CCHmacFinal(&ctx, U);
        memcpy(T, U, h);
        // U_i = HMAC(password, U_{i-1}) and T accumulates their XOR. With rounds equal to 1 the
        // loop does not run and T is U_1.
        for (unsigned round = 2; round <= rounds; ++round) {
            CCHmacUpdate(&ctx, U, h);
            CCHmacFinal(&ctx, U);
            for (size_t k = 0; k < h; ++k) T[k] ^= U[k];
        }
        size_t offset = (block - 1) * h;
        // The last block may be partial. For example, a 32-byte key with SHA-1 (h = 20) gives 2
        // blocks: block 1 fills bytes 0–19, and block 2 copies only 12 bytes at offset 20.
        memcpy(derivedKey + offset, T, block == blocks ? derivedKeyLen - offset : h);
    }

    // Salt copies, intermediate HMACs and the keyed context are cleared before returning.
    explicit_bzero(message, sizeof message);
    explicit_bzero(U, sizeof U);
    explicit_bzero(T, sizeof T);
    explicit_bzero(&ctx, sizeof ctx);
    return 0;
}
