/*
 * Implements block cryptors on nettle. Create validates the options and lets setKey pick a key
 * schedule and block function. Update crypts whole blocks through CCCryptor::crypt and holds the
 * rest, and Final adds padding, or checks and strips it, then restarts. The chaining vector and
 * held bytes persist between calls, so Updates come in message order before one Final. Release
 * wipes the structure before freeing it.
 */
#include "Platform/CommonCrypto/CommonCryptor.h"

#include <nettle/aes.h>
#include <nettle/arctwo.h>
#include <nettle/blowfish.h>
#include <nettle/cast128.h>
#include <nettle/cbc.h>
#include <nettle/des.h>
#include <string.h>

#include <new>

namespace {

// The largest block of the offered ciphers (AES); held and the vectors are sized by it, and
// blockSize decides how much of them is used.
constexpr size_t kMaxBlockSize = 16;

// A nettle cipher function over any context, so that every cipher is called through one signature.
template <class Context, void (*Function)(const Context*, size_t, uint8_t*, const uint8_t*)>
void call(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
    Function(static_cast<const Context*>(ctx), length, dst, src);
}

// arctwo takes its context without const.
void arctwoEncrypt(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
    arctwo_encrypt(static_cast<arctwo_ctx*>(const_cast<void*>(ctx)), length, dst, src);
}
void arctwoDecrypt(const void* ctx, size_t length, uint8_t* dst, const uint8_t* src) {
    arctwo_decrypt(static_cast<arctwo_ctx*>(const_cast<void*>(ctx)), length, dst, src);
}

// nettle's CBC encryption specialised for AES.
using CBCEncryptFunction = void (*)(const void* ctx, uint8_t* iv, size_t length, uint8_t* dst, const uint8_t* src);
template <class Context, void (*Function)(const Context*, uint8_t*, size_t, uint8_t*, const uint8_t*)>
void callCBC(const void* ctx, uint8_t* iv, size_t length, uint8_t* dst, const uint8_t* src) {
    Function(static_cast<const Context*>(ctx), iv, length, dst, src);
}

}  // namespace

// One cryptor's whole state; every field is plain data, so wipeAndDelete can zero it in place.
struct CCCryptor {
    CCOperation operation = kCCEncrypt;
    bool padding = false;
    bool ecb = false;
    size_t blockSize = 0;
    nettle_cipher_func* cipher = nullptr;   // the block function of the operation
    CBCEncryptFunction cbcEncrypt = nullptr;  // a faster CBC encryption, when nettle has one
    // Only the member set by setKey is used; the cipher pointers are bound to that member's type.
    union {
        aes128_ctx aes128;
        aes192_ctx aes192;
        aes256_ctx aes256;
        des_ctx des;
        des3_ctx des3;
        cast128_ctx cast;
        arctwo_ctx rc2;
        blowfish_ctx blowfish;
    } key;
    // The vector from Create, kept so restart can begin every message with it; vector is the
    // running CBC chaining value.
    uint8_t initialVector[kMaxBlockSize] = {};
    uint8_t vector[kMaxBlockSize] = {};
    // Bytes of an unfinished block, or the block held back when deciphering with padding.
    uint8_t held[kMaxBlockSize] = {};
    // From 0 to blockSize; it reaches blockSize only when deciphering with padding, where Update
    // holds the last whole block back.
    size_t heldLength = 0;

    CCCryptor() : key() {}

    // Crypts whole blocks.
    void crypt(size_t length, uint8_t* dst, const uint8_t* src) {
        // Zero length skips nettle entirely, so a null pointer with no data is never passed on.
        if (!length) return;
        if (ecb) {
            cipher(&key, length, dst, src);
        } else if (operation == kCCDecrypt) {
            cbc_decrypt(&key, cipher, blockSize, vector, length, dst, src);
        } else if (cbcEncrypt) {
            cbcEncrypt(&key, vector, length, dst, src);
        } else {
            cbc_encrypt(&key, cipher, blockSize, vector, length, dst, src);
        }
    }

    // The whole blocks that an Update of inputLength more bytes writes.
    size_t updateLength(size_t inputLength) const {
        // Example with blockSize 16: 5 held plus 30 new make 35, so 32 are written and 3 held.
        // Deciphering with padding, 0 held plus 32 new give 32 == total, so only 16 are written
        // and the last block is kept for Final.
        size_t total = heldLength + inputLength;
        size_t whole = total - total % blockSize;
        if (operation == kCCDecrypt && padding && whole && whole == total) whole -= blockSize;
        return whole;
    }

    void restart() {
        memcpy(vector, initialVector, sizeof vector);
        explicit_bzero(held, sizeof held);
        heldLength = 0;
    }
};

namespace {

// Sets the key schedule; false when the algorithm does not take a key of that length.
bool setKey(CCCryptor* c, CCAlgorithm algorithm, const uint8_t* key, size_t keyLength) {
    // The direction chooses the key schedule; AES needs a distinct decryption schedule, so a
    // cryptor cannot be turned around.
    const bool encrypt = c->operation == kCCEncrypt;
    switch (algorithm) {
        case kCCAlgorithmAES:
            c->blockSize = kCCBlockSizeAES128;
            if (keyLength == kCCKeySizeAES128) {
                if (encrypt) {
                    aes128_set_encrypt_key(&c->key.aes128, key);
                    c->cipher = call<aes128_ctx, aes128_encrypt>;
                    c->cbcEncrypt = callCBC<aes128_ctx, cbc_aes128_encrypt>;
                } else {
                    aes128_set_decrypt_key(&c->key.aes128, key);
                    c->cipher = call<aes128_ctx, aes128_decrypt>;
                }
            } else if (keyLength == kCCKeySizeAES192) {
                if (encrypt) {
                    aes192_set_encrypt_key(&c->key.aes192, key);
                    c->cipher = call<aes192_ctx, aes192_encrypt>;
                    c->cbcEncrypt = callCBC<aes192_ctx, cbc_aes192_encrypt>;
                } else {
                    aes192_set_decrypt_key(&c->key.aes192, key);
                    c->cipher = call<aes192_ctx, aes192_decrypt>;
                }
            } else if (keyLength == kCCKeySizeAES256) {
                if (encrypt) {
                    aes256_set_encrypt_key(&c->key.aes256, key);
                    c->cipher = call<aes256_ctx, aes256_encrypt>;
                    c->cbcEncrypt = callCBC<aes256_ctx, cbc_aes256_encrypt>;
                } else {
                    aes256_set_decrypt_key(&c->key.aes256, key);
                    c->cipher = call<aes256_ctx, aes256_decrypt>;
                }
            } else {
                return false;
            }
            return true;
        case kCCAlgorithmDES:
            if (keyLength != kCCKeySizeDES) return false;
            c->blockSize = kCCBlockSizeDES;
            des_set_key(&c->key.des, key);  // answers 0 for the few weak keys, which still work
            c->cipher = encrypt ? call<des_ctx, des_encrypt> : call<des_ctx, des_decrypt>;
            return true;
        case kCCAlgorithm3DES:
            if (keyLength != kCCKeySize3DES) return false;
            c->blockSize = kCCBlockSize3DES;
            des3_set_key(&c->key.des3, key);
            c->cipher = encrypt ? call<des3_ctx, des3_encrypt> : call<des3_ctx, des3_decrypt>;
            return true;
        case kCCAlgorithmCAST:
            if (keyLength < kCCKeySizeMinCAST || keyLength > kCCKeySizeMaxCAST) return false;
            c->blockSize = kCCBlockSizeCAST;
            cast5_set_key(&c->key.cast, keyLength, key);
            c->cipher = encrypt ? call<cast128_ctx, cast128_encrypt> : call<cast128_ctx, cast128_decrypt>;
            return true;
        case kCCAlgorithmRC2:
            if (keyLength < kCCKeySizeMinRC2 || keyLength > kCCKeySizeMaxRC2) return false;
            c->blockSize = kCCBlockSizeRC2;
            arctwo_set_key(&c->key.rc2, keyLength, key);  // effective key bits: 8 per key byte
            c->cipher = encrypt ? arctwoEncrypt : arctwoDecrypt;
            return true;
        case kCCAlgorithmBlowfish:
            if (keyLength < kCCKeySizeMinBlowfish || keyLength > kCCKeySizeMaxBlowfish) return false;
            c->blockSize = kCCBlockSizeBlowfish;
            blowfish_set_key(&c->key.blowfish, keyLength, key);  // answers 0 for weak keys, which still work
            c->cipher = encrypt ? call<blowfish_ctx, blowfish_encrypt> : call<blowfish_ctx, blowfish_decrypt>;
            return true;
        default:
            return false;
    }
}

void wipeAndDelete(CCCryptor* c) {
    // Zeroes key schedules, vectors and held bytes before the memory is freed.
    explicit_bzero(static_cast<void*>(c), sizeof *c);
    delete c;
}

}  // namespace

CCCryptorStatus CCCryptorCreate(CCOperation op, CCAlgorithm alg, CCOptions options, const void* key,
                                size_t keyLength, const void* iv, CCCryptorRef* cryptorRef) {
    if (!cryptorRef) return kCCParamError;
    *cryptorRef = nullptr;
    // RC4 is refused before the other checks, so it answers kCCUnimplemented whatever the other
    // arguments.
    if (alg == kCCAlgorithmRC4) return kCCUnimplemented;
    // Any option bit beyond padding and ECB, or a null key, is a kCCParamError.
    if ((op != kCCEncrypt && op != kCCDecrypt) || (options & ~(kCCOptionPKCS7Padding | kCCOptionECBMode)) || !key) {
        return kCCParamError;
    }
    auto* c = new (std::nothrow) CCCryptor;
    if (!c) return kCCMemoryFailure;
    c->operation = op;
    c->padding = options & kCCOptionPKCS7Padding;
    c->ecb = options & kCCOptionECBMode;
    if (!setKey(c, alg, static_cast<const uint8_t*>(key), keyLength)) {
        wipeAndDelete(c);
        return kCCParamError;
    }
    // Exactly blockSize bytes are read from iv; without one the zero-initialized vector stays, and
    // ECB never uses it.
    if (iv && !c->ecb) memcpy(c->initialVector, iv, c->blockSize);
    c->restart();
    *cryptorRef = c;
    return kCCSuccess;
}

CCCryptorStatus CCCryptorUpdate(CCCryptorRef c, const void* dataIn, size_t dataInLength, void* dataOut,
                                size_t dataOutAvailable, size_t* dataOutMoved) {
    if (!c || !dataOutMoved || (!dataIn && dataInLength)) return kCCParamError;
    const size_t length = c->updateLength(dataInLength);
    // Nothing has been touched yet, so the caller can retry with *dataOutMoved bytes of room.
    if (length > dataOutAvailable) {
        *dataOutMoved = length;
        return kCCBufferTooSmall;
    }
    if (length && !dataOut) return kCCParamError;
    const size_t B = c->blockSize;
    auto* out = static_cast<uint8_t*>(dataOut);
    auto* in = static_cast<const uint8_t*>(dataIn);
    size_t remaining = dataInLength;
    size_t toCrypt = length;
    // Example with blockSize 16, 5 held and 30 new: fill is 11, the completed held block gives 16
    // bytes, the next 16 input bytes give 16 more, and the last 3 are held. A full held-back block
    // has fill 0.
    if (c->heldLength && toCrypt) {
        // Complete the held block from the input and crypt it first.
        size_t fill = B - c->heldLength;
        memcpy(c->held + c->heldLength, in, fill);
        in += fill;
        remaining -= fill;
        c->crypt(B, out, c->held);
        out += B;
        toCrypt -= B;
        c->heldLength = 0;
    }
    c->crypt(toCrypt, out, in);
    in += toCrypt;
    remaining -= toCrypt;
    // What is left is fewer than a block, or exactly the held-back block when deciphering with
    // padding.
    if (remaining) memcpy(c->held + c->heldLength, in, remaining);
    c->heldLength += remaining;
    *dataOutMoved = length;
    return kCCSuccess;
}

CCCryptorStatus CCCryptorFinal(CCCryptorRef c, void* dataOut, size_t dataOutAvailable, size_t* dataOutMoved) {
    if (!c || !dataOutMoved) return kCCParamError;
    const size_t B = c->blockSize;
    auto* out = static_cast<uint8_t*>(dataOut);
    *dataOutMoved = 0;
    // Without padding Final writes nothing; leftover bytes are an alignment error, and the cryptor
    // restarts either way.
    if (!c->padding) {
        bool aligned = c->heldLength == 0;
        c->restart();
        return aligned ? kCCSuccess : kCCAlignmentError;
    }
    if (c->operation == kCCEncrypt) {
        if (dataOutAvailable < B) {
            *dataOutMoved = B;
            return kCCBufferTooSmall;
        }
        if (!out) return kCCParamError;
        // Enciphering holds 0 to blockSize-1 bytes, so pad is 1 to blockSize. For example, 13 held
        // of 16 give three bytes of value 3, and 0 held give a whole block of 16s.
        auto pad = static_cast<uint8_t>(B - c->heldLength);
        memset(c->held + c->heldLength, pad, pad);
        c->crypt(B, out, c->held);
        *dataOutMoved = B;
        c->restart();
        return kCCSuccess;
    }
    // Deciphering needs exactly one held block: none means no ciphertext arrived, and part of one
    // means the message length was not a multiple of the block.
    if (c->heldLength != B) {
        CCCryptorStatus status = c->heldLength == 0 ? kCCDecodeError : kCCAlignmentError;
        c->restart();
        return status;
    }
    uint8_t vector[kMaxBlockSize];
    uint8_t plain[kMaxBlockSize];
    // The chaining vector is saved, since crypt advances it and a too-small buffer must leave the
    // cryptor as it was.
    memcpy(vector, c->vector, sizeof vector);
    c->crypt(B, plain, c->held);
    // The padding check looks at every byte whatever it finds, so that its time does not tell where the
    // padding went wrong.
    const unsigned pad = plain[B - 1];
    // Example with blockSize 8: a last byte of 3 needs bytes 5 to 7 all equal to 3; a last byte of
    // 0 or above 8 is bad at once.
    unsigned bad = (pad == 0) | (pad > B);
    for (size_t i = 0; i < B; ++i) {
        unsigned inPadding = i >= B - pad;
        bad |= inPadding & (plain[i] != pad);
    }
    if (bad) {
        explicit_bzero(plain, sizeof plain);
        c->restart();
        return kCCDecodeError;
    }
    const size_t length = B - pad;
    // length is from 0 to blockSize-1 here, and the held block stays, so the retry decrypts it
    // again.
    if (length > dataOutAvailable || (length && !out)) {
        memcpy(c->vector, vector, sizeof vector);  // unchanged, so that the call can be repeated
        explicit_bzero(plain, sizeof plain);
        if (length <= dataOutAvailable) return kCCParamError;
        *dataOutMoved = length;
        return kCCBufferTooSmall;
    }
    if (length) memcpy(out, plain, length);
    explicit_bzero(plain, sizeof plain);
    *dataOutMoved = length;
    c->restart();
    return kCCSuccess;
}

size_t CCCryptorGetOutputLength(CCCryptorRef c, size_t inputLength, bool final) {
    if (!c) return 0;
    if (!final) return c->updateLength(inputLength);
    // With final, everything held plus the new input counts, and enciphering with padding adds one
    // block: 5 held plus 30 new at block 16 give 32 + 16 = 48.
    size_t total = c->heldLength + inputLength;
    size_t whole = total - total % c->blockSize;
    return c->operation == kCCEncrypt && c->padding ? whole + c->blockSize : whole;
}

CCCryptorStatus CCCryptorRelease(CCCryptorRef c) {
    if (c) wipeAndDelete(c);
    return kCCSuccess;
}
