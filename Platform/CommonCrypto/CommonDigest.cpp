/*
 * Defines the one-shot and streaming digest functions for MD2 through SHA-512 by wrapping nettle.
 * Algorithm maps each service context to a nettle context stored in its opaque bytes, and
 * CC_DEFINE_DIGEST emits the public functions from it. A streaming caller runs Init, any number of
 * Updates, then Final on the same context; the one-shot forms run that sequence on a local
 * context.
 */
#include "Platform/CommonCrypto/CommonDigest.h"

#include <nettle/md2.h>
#include <nettle/md4.h>
#include <nettle/md5.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>

#include <new>

namespace {

// One digest algorithm: nettle's context and functions behind a context type of the service.
template <class Context, class NettleContext, void (*Init)(NettleContext*),
          void (*Update)(NettleContext*, size_t, const uint8_t*), void (*Digest)(NettleContext*, size_t, uint8_t*),
          size_t Length>
struct Algorithm {
    // Compile-time checks that nettle's context fits in the service context's opaque storage and
    // its alignment.
    static_assert(sizeof(NettleContext) <= sizeof(Context::opaque), "context storage too small");
    static_assert(alignof(NettleContext) <= alignof(Context), "context storage misaligned");

    // The opaque bytes are treated as the nettle context; launder keeps the pointer usable across
    // the cast.
    static NettleContext* state(Context* c) { return std::launder(reinterpret_cast<NettleContext*>(c->opaque)); }

    // Every function answers 1; none of these nettle calls returns a status.
    static int init(Context* c) {
        Init(state(c));
        return 1;
    }
    static int update(Context* c, const void* data, size_t len) {
        // A zero length never reaches nettle, so data may be null then.
        if (len) Update(state(c), len, static_cast<const uint8_t*>(data));
        return 1;
    }
    static int final(unsigned char* md, Context* c) {
        // Writes exactly Length bytes to md, the algorithm's full digest length.
        Digest(state(c), Length, md);
        return 1;
    }
    static unsigned char* oneShot(const void* data, size_t len, unsigned char* md) {
        Context c;
        init(&c);
        update(&c, data, len);
        final(md, &c);
        return md;
    }
    // Returns the digest by value, for callers holding bytes in a string_view.
    static std::array<unsigned char, Length> oneShot(std::string_view bytes) {
        std::array<unsigned char, Length> md;
        oneShot(bytes.data(), bytes.size(), md.data());
        return md;
    }
};

using MD2 = Algorithm<CC_MD2_CTX, md2_ctx, md2_init, md2_update, md2_digest, CC_MD2_DIGEST_LENGTH>;
using MD4 = Algorithm<CC_MD4_CTX, md4_ctx, md4_init, md4_update, md4_digest, CC_MD4_DIGEST_LENGTH>;
using MD5 = Algorithm<CC_MD5_CTX, md5_ctx, md5_init, md5_update, md5_digest, CC_MD5_DIGEST_LENGTH>;
using SHA1 = Algorithm<CC_SHA1_CTX, sha1_ctx, sha1_init, sha1_update, sha1_digest, CC_SHA1_DIGEST_LENGTH>;
using SHA224 = Algorithm<CC_SHA256_CTX, sha256_ctx, sha224_init, sha224_update, sha224_digest, CC_SHA224_DIGEST_LENGTH>;
using SHA256 = Algorithm<CC_SHA256_CTX, sha256_ctx, sha256_init, sha256_update, sha256_digest, CC_SHA256_DIGEST_LENGTH>;
using SHA384 = Algorithm<CC_SHA512_CTX, sha512_ctx, sha384_init, sha384_update, sha384_digest, CC_SHA384_DIGEST_LENGTH>;
using SHA512 = Algorithm<CC_SHA512_CTX, sha512_ctx, sha512_init, sha512_update, sha512_digest, CC_SHA512_DIGEST_LENGTH>;

}  // namespace

// Each use defines the pointer one-shot, Init, Update, Final and an array-returning one-shot;
// lengths arrive as CC_LONG and are passed on as size_t.
#define CC_DEFINE_DIGEST(NAME, CONTEXT)                                                                       \
    unsigned char* CC_##NAME(const void* data, CC_LONG len, unsigned char* md) {                             \
        return NAME::oneShot(data, len, md);                                                                   \
    }                                                                                                          \
    int CC_##NAME##_Init(CONTEXT* c) { return NAME::init(c); }                                                 \
    int CC_##NAME##_Update(CONTEXT* c, const void* data, CC_LONG len) { return NAME::update(c, data, len); } \
    int CC_##NAME##_Final(unsigned char* md, CONTEXT* c) { return NAME::final(md, c); }                        \
    std::array<unsigned char, CC_##NAME##_DIGEST_LENGTH> CC_##NAME(std::string_view bytes) {                   \
        return NAME::oneShot(bytes);                                                                           \
    }

CC_DEFINE_DIGEST(MD2, CC_MD2_CTX)
CC_DEFINE_DIGEST(MD4, CC_MD4_CTX)
CC_DEFINE_DIGEST(MD5, CC_MD5_CTX)
CC_DEFINE_DIGEST(SHA1, CC_SHA1_CTX)
CC_DEFINE_DIGEST(SHA224, CC_SHA256_CTX)
CC_DEFINE_DIGEST(SHA256, CC_SHA256_CTX)
CC_DEFINE_DIGEST(SHA384, CC_SHA512_CTX)
CC_DEFINE_DIGEST(SHA512, CC_SHA512_CTX)
