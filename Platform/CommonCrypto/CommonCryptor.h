#pragma once
// Block ciphers of the cryptography service: AES (128, 192 or 256-bit keys), DES, triple DES, CAST-128,
// RC2 and Blowfish, in CBC mode (the default) or ECB mode, with optional PKCS#7 padding (nettle
// underneath).
//
// A cryptor is created for one direction and crypts a message given in pieces:
//   - CCCryptorUpdate crypts every whole block it can and keeps the bytes of an unfinished block for the
//     next call; when deciphering with padding it also holds back the last whole block, since that block
//     carries the padding that CCCryptorFinal checks and removes.
//   - CCCryptorFinal crypts what is held: enciphering with padding adds 1 to blocksize bytes of padding
//     (a whole block when the message fills its last block); deciphering with padding checks it and
//     answers kCCDecodeError when it is wrong (a wrong key, most often). Without padding, bytes left
//     over are a kCCAlignmentError.
//   - CCCryptorGetOutputLength tells how much room the next Update (or Update and Final) needs; a call
//     given less room answers kCCBufferTooSmall, puts the room needed in *dataOutMoved and changes
//     nothing, so it can be repeated with a larger buffer.
// The output of a call must not overlap its input.

#include <cstddef>
#include <cstdint>

using CCCryptorStatus = int32_t;
enum : CCCryptorStatus {
    kCCSuccess = 0,
    kCCParamError = -4300,
    kCCBufferTooSmall = -4301,
    kCCMemoryFailure = -4302,
    kCCAlignmentError = -4303,
    kCCDecodeError = -4304,
    kCCUnimplemented = -4305,
    kCCRNGFailure = -4307,
};

using CCOperation = uint32_t;
enum : CCOperation { kCCEncrypt = 0, kCCDecrypt = 1 };

using CCAlgorithm = uint32_t;
enum : CCAlgorithm {
    kCCAlgorithmAES128 = 0,  // AES with a key of 16, 24 or 32 bytes
    kCCAlgorithmAES = 0,
    kCCAlgorithmDES = 1,
    kCCAlgorithm3DES = 2,
    kCCAlgorithmCAST = 3,
    kCCAlgorithmRC4 = 4,  // a stream cipher; not offered here (kCCUnimplemented)
    kCCAlgorithmRC2 = 5,
    kCCAlgorithmBlowfish = 6,
};

using CCOptions = uint32_t;
enum : CCOptions { kCCOptionPKCS7Padding = 0x0001, kCCOptionECBMode = 0x0002 };

enum : size_t {
    kCCKeySizeAES128 = 16,
    kCCKeySizeAES192 = 24,
    kCCKeySizeAES256 = 32,
    kCCKeySizeDES = 8,
    kCCKeySize3DES = 24,
    kCCKeySizeMinCAST = 5,
    kCCKeySizeMaxCAST = 16,
    kCCKeySizeMinRC2 = 1,
    kCCKeySizeMaxRC2 = 128,
    kCCKeySizeMinBlowfish = 8,
    kCCKeySizeMaxBlowfish = 56,
};

enum : size_t {
    kCCBlockSizeAES128 = 16,
    kCCBlockSizeDES = 8,
    kCCBlockSize3DES = 8,
    kCCBlockSizeCAST = 8,
    kCCBlockSizeRC2 = 8,
    kCCBlockSizeBlowfish = 8,
};

using CCCryptorRef = struct CCCryptor*;

// A new cryptor in *cryptorRef. The key must have a length the algorithm takes (kCCParamError
// otherwise); iv is one block, or null for a vector of zeros, and is ignored in ECB mode.
CCCryptorStatus CCCryptorCreate(CCOperation op, CCAlgorithm alg, CCOptions options, const void* key,
                                size_t keyLength, const void* iv, CCCryptorRef* cryptorRef);
CCCryptorStatus CCCryptorUpdate(CCCryptorRef cryptorRef, const void* dataIn, size_t dataInLength, void* dataOut,
                                size_t dataOutAvailable, size_t* dataOutMoved);
// After Final the cryptor starts a new message with the vector it was created with.
CCCryptorStatus CCCryptorFinal(CCCryptorRef cryptorRef, void* dataOut, size_t dataOutAvailable, size_t* dataOutMoved);
// The output of an Update of inputLength more bytes, and of the Final after it when final is true. When
// deciphering with padding the Final's part is an upper bound: the padding is not known in advance.
size_t CCCryptorGetOutputLength(CCCryptorRef cryptorRef, size_t inputLength, bool final);
// Wipes and frees the cryptor; null does nothing.
CCCryptorStatus CCCryptorRelease(CCCryptorRef cryptorRef);
