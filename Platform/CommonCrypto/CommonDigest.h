#pragma once
// Message digests of the cryptography service: MD2, MD4, MD5, SHA-1, SHA-224, SHA-256, SHA-384 and
// SHA-512, each as a one-shot function and as Init/Update/Final over a context (nettle underneath).
//
//   unsigned char md[CC_SHA256_DIGEST_LENGTH];
//   CC_SHA256(bytes, length, md);
//   auto md5 = CC_MD5(text->utf8());          // C++ convenience: std::array of the digest bytes
//
// The Init, Update and Final functions answer 1. A context is plain memory: it may be copied to fork a
// running digest. Final leaves the context to be initialised again before further use.

#include <array>
#include <cstdint>
#include <string_view>

using CC_LONG = uint32_t;

inline constexpr int CC_MD2_DIGEST_LENGTH = 16;
inline constexpr int CC_MD2_BLOCK_BYTES = 16;
inline constexpr int CC_MD4_DIGEST_LENGTH = 16;
inline constexpr int CC_MD4_BLOCK_BYTES = 64;
inline constexpr int CC_MD5_DIGEST_LENGTH = 16;
inline constexpr int CC_MD5_BLOCK_BYTES = 64;
inline constexpr int CC_SHA1_DIGEST_LENGTH = 20;
inline constexpr int CC_SHA1_BLOCK_BYTES = 64;
inline constexpr int CC_SHA224_DIGEST_LENGTH = 28;
inline constexpr int CC_SHA224_BLOCK_BYTES = 64;
inline constexpr int CC_SHA256_DIGEST_LENGTH = 32;
inline constexpr int CC_SHA256_BLOCK_BYTES = 64;
inline constexpr int CC_SHA384_DIGEST_LENGTH = 48;
inline constexpr int CC_SHA384_BLOCK_BYTES = 128;
inline constexpr int CC_SHA512_DIGEST_LENGTH = 64;
inline constexpr int CC_SHA512_BLOCK_BYTES = 128;

// Running states. Their layout is private to the implementation; only their size and alignment are fixed.
struct CC_MD2_CTX {
    alignas(8) unsigned char opaque[96];
};
struct CC_MD4_CTX {
    alignas(8) unsigned char opaque[104];
};
struct CC_MD5_CTX {
    alignas(8) unsigned char opaque[104];
};
struct CC_SHA1_CTX {
    alignas(8) unsigned char opaque[104];
};
// SHA-224 runs on the SHA-256 state, SHA-384 on the SHA-512 state.
struct CC_SHA256_CTX {
    alignas(8) unsigned char opaque[120];
};
struct CC_SHA512_CTX {
    alignas(8) unsigned char opaque[224];
};

// Each one-shot function writes the digest of len bytes of data to md and answers md.
#define CC_DECLARE_DIGEST(NAME, CONTEXT)                                                   \
    unsigned char* CC_##NAME(const void* data, CC_LONG len, unsigned char* md);           \
    int CC_##NAME##_Init(CONTEXT* c);                                                      \
    int CC_##NAME##_Update(CONTEXT* c, const void* data, CC_LONG len);                    \
    int CC_##NAME##_Final(unsigned char* md, CONTEXT* c);                                  \
    std::array<unsigned char, CC_##NAME##_DIGEST_LENGTH> CC_##NAME(std::string_view bytes);

CC_DECLARE_DIGEST(MD2, CC_MD2_CTX)
CC_DECLARE_DIGEST(MD4, CC_MD4_CTX)
CC_DECLARE_DIGEST(MD5, CC_MD5_CTX)
CC_DECLARE_DIGEST(SHA1, CC_SHA1_CTX)
CC_DECLARE_DIGEST(SHA224, CC_SHA256_CTX)
CC_DECLARE_DIGEST(SHA256, CC_SHA256_CTX)
CC_DECLARE_DIGEST(SHA384, CC_SHA512_CTX)
CC_DECLARE_DIGEST(SHA512, CC_SHA512_CTX)

#undef CC_DECLARE_DIGEST
