#pragma once
// Keyed-hash message authentication (HMAC, RFC 2104) of the cryptography service over MD5 and the SHA
// family, as a one-shot function and as Init/Update/Final over a context.
//
// A context is plain memory and may be copied. After CCHmacFinal it holds its key again, ready for the
// next message: a caller that authenticates many messages under one key (PBKDF2) computes the key's
// inner and outer states once, in CCHmacInit. Callers that keep a context past its use wipe it.

#include <cstddef>
#include <cstdint>

enum : uint32_t {
    kCCHmacAlgSHA1 = 0,
    kCCHmacAlgMD5 = 1,
    kCCHmacAlgSHA256 = 2,
    kCCHmacAlgSHA384 = 3,
    kCCHmacAlgSHA512 = 4,
    kCCHmacAlgSHA224 = 5,
};
using CCHmacAlgorithm = uint32_t;

struct CCHmacContext {
    alignas(8) unsigned char opaque[704];
};

// An unknown algorithm leaves the context unusable: Update and Final then do nothing.
void CCHmacInit(CCHmacContext* ctx, CCHmacAlgorithm algorithm, const void* key, size_t keyLength);
void CCHmacUpdate(CCHmacContext* ctx, const void* data, size_t dataLength);
// Writes the MAC (the digest length of the algorithm) and makes the context ready for another message.
void CCHmacFinal(CCHmacContext* ctx, void* macOut);
void CCHmac(CCHmacAlgorithm algorithm, const void* key, size_t keyLength, const void* data, size_t dataLength,
            void* macOut);
