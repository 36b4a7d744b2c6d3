#include "Platform/CommonCrypto/CommonHMAC.h"

#include <nettle/md5.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>
#include <string.h>

#include <bit>
#include <cstddef>
#include <new>

namespace {

constexpr uint32_t byteswap(uint32_t w) {
    return __builtin_bswap32(w);
}
constexpr uint64_t byteswap(uint64_t w) {
    return __builtin_bswap64(w);
}

// One hash function under HMAC. Hashing a message ends with nettle's block function (update on whole
// blocks) and padding of our own, so that a digest is read straight from the chaining state: per
// message that costs the compressions and little else, which PBKDF2, with its one or two blocks per
// round, feels.
template <class Context, void (*Init)(Context*), void (*Update)(Context*, size_t, const uint8_t*),
          void (*Digest)(Context*, size_t, uint8_t*), size_t BlockSize, size_t DigestSize, class Word,
          bool BigEndian>
struct Hash {
    // The part of a nettle hash context that carries the chaining state and the counts; the block
    // buffer after it is empty whenever a whole number of blocks has been hashed, as after absorbing a
    // padded key.
    static constexpr size_t kChainingBytes = offsetof(Context, block);
    // The message length that ends the padding: 64 bits, 128 for the SHA-512 family.
    static constexpr size_t kLengthBytes = sizeof(Word) * 2;

    // The keyed inner and outer states, and the inner hash of the message under way.
    struct Keyed {
        Context inner;
        Context outer;
        Context message;
    };
    static_assert(sizeof(Keyed) + 8 <= sizeof(CCHmacContext::opaque), "HMAC context storage too small");

    static uint64_t blocksHashed(const Context& c) {
        if constexpr (requires { c.count_low; }) {
            return c.count_low;  // the high part counts beyond 2^64 blocks
        } else {
            return c.count;
        }
    }

    static void store(uint8_t* out, Word word) {
        if constexpr (BigEndian != (std::endian::native == std::endian::big)) word = byteswap(word);
        memcpy(out, &word, sizeof word);
    }

    // Pads the message hashed so far (FIPS 180-4 section 5.1, RFC 1321 section 3) and writes the digest.
    // The padding goes into the context's own block when it fits, so a short message is not copied again.
    static void finish(Context& c, uint8_t* digest) {
        const size_t buffered = c.index;
        const uint64_t bits = (blocksHashed(c) * BlockSize + buffered) * 8;
        uint8_t twoBlocks[2 * BlockSize];
        const bool fits = buffered + 1 + kLengthBytes <= BlockSize;
        uint8_t* tail = fits ? c.block : twoBlocks;
        const size_t length = fits ? BlockSize : 2 * BlockSize;
        if (!fits) memcpy(tail, c.block, buffered);
        tail[buffered] = 0x80;
        memset(tail + buffered + 1, 0, length - buffered - 1);
        uint64_t field = BigEndian == (std::endian::native == std::endian::big) ? bits : byteswap(bits);
        memcpy(tail + (BigEndian ? length - 8 : length - kLengthBytes), &field, 8);
        c.index = 0;
        Update(&c, length, tail);
        for (size_t i = 0; i < DigestSize / sizeof(Word); ++i) store(digest + i * sizeof(Word), c.state[i]);
    }

    static void init(Keyed* k, const uint8_t* key, size_t keyLength) {
        uint8_t block[BlockSize] = {};
        if (keyLength > BlockSize) {
            Context c;
            Init(&c);
            Update(&c, keyLength, key);
            Digest(&c, DigestSize, block);
            explicit_bzero(&c, sizeof c);
        } else if (keyLength) {
            memcpy(block, key, keyLength);
        }
        for (uint8_t& b : block) b ^= 0x36;
        Init(&k->inner);
        Update(&k->inner, BlockSize, block);
        for (uint8_t& b : block) b ^= 0x36 ^ 0x5c;
        Init(&k->outer);
        Update(&k->outer, BlockSize, block);
        explicit_bzero(block, sizeof block);
        memcpy(&k->message, &k->inner, kChainingBytes);
    }
    static void update(Keyed* k, const uint8_t* data, size_t length) { Update(&k->message, length, data); }
    static void final(Keyed* k, uint8_t* mac) {
        Context outer;
        memcpy(&outer, &k->outer, kChainingBytes);
        finish(k->message, outer.block);  // the inner hash is the outer message
        outer.index = DigestSize;
        memcpy(&k->message, &k->inner, kChainingBytes);  // ready for the next message
        finish(outer, mac);
    }
};

using HmacMD5 = Hash<md5_ctx, md5_init, md5_update, md5_digest, MD5_BLOCK_SIZE, MD5_DIGEST_SIZE, uint32_t, false>;
using HmacSHA1 =
    Hash<sha1_ctx, sha1_init, sha1_update, sha1_digest, SHA1_BLOCK_SIZE, SHA1_DIGEST_SIZE, uint32_t, true>;
using HmacSHA224 = Hash<sha256_ctx, sha224_init, sha224_update, sha224_digest, SHA224_BLOCK_SIZE,
                    SHA224_DIGEST_SIZE, uint32_t, true>;
using HmacSHA256 = Hash<sha256_ctx, sha256_init, sha256_update, sha256_digest, SHA256_BLOCK_SIZE,
                    SHA256_DIGEST_SIZE, uint32_t, true>;
using HmacSHA384 = Hash<sha512_ctx, sha384_init, sha384_update, sha384_digest, SHA384_BLOCK_SIZE,
                    SHA384_DIGEST_SIZE, uint64_t, true>;
using HmacSHA512 = Hash<sha512_ctx, sha512_init, sha512_update, sha512_digest, SHA512_BLOCK_SIZE,
                    SHA512_DIGEST_SIZE, uint64_t, true>;

// The context's layout: the algorithm (an unknown one marks the context unusable), then the states.
struct State {
    CCHmacAlgorithm algorithm;
    alignas(8) unsigned char keyed[sizeof(CCHmacContext::opaque) - 8];
};
static_assert(sizeof(State) <= sizeof(CCHmacContext::opaque), "HMAC context storage too small");

State* state(CCHmacContext* ctx) {
    return std::launder(reinterpret_cast<State*>(ctx->opaque));
}

template <class H>
typename H::Keyed* keyed(State* s) {
    return std::launder(reinterpret_cast<typename H::Keyed*>(s->keyed));
}

// Calls f with the hash type of the context's algorithm; answers false for an unknown algorithm.
template <class F>
bool dispatch(CCHmacAlgorithm algorithm, F&& f) {
    switch (algorithm) {
        case kCCHmacAlgSHA1:
            f(HmacSHA1{});
            return true;
        case kCCHmacAlgMD5:
            f(HmacMD5{});
            return true;
        case kCCHmacAlgSHA256:
            f(HmacSHA256{});
            return true;
        case kCCHmacAlgSHA384:
            f(HmacSHA384{});
            return true;
        case kCCHmacAlgSHA512:
            f(HmacSHA512{});
            return true;
        case kCCHmacAlgSHA224:
            f(HmacSHA224{});
            return true;
        default:
            return false;
    }
}

constexpr CCHmacAlgorithm kUnusable = ~CCHmacAlgorithm(0);

}  // namespace

void CCHmacInit(CCHmacContext* ctx, CCHmacAlgorithm algorithm, const void* key, size_t keyLength) {
    if (!ctx) return;
    State* s = state(ctx);
    s->algorithm = algorithm;
    bool known = dispatch(algorithm, [&](auto h) {
        using H = decltype(h);
        H::init(keyed<H>(s), static_cast<const uint8_t*>(key), key ? keyLength : 0);
    });
    if (!known) s->algorithm = kUnusable;
}

void CCHmacUpdate(CCHmacContext* ctx, const void* data, size_t dataLength) {
    if (!ctx || !data || !dataLength) return;
    State* s = state(ctx);
    dispatch(s->algorithm, [&](auto h) {
        using H = decltype(h);
        H::update(keyed<H>(s), static_cast<const uint8_t*>(data), dataLength);
    });
}

void CCHmacFinal(CCHmacContext* ctx, void* macOut) {
    if (!ctx || !macOut) return;
    State* s = state(ctx);
    dispatch(s->algorithm, [&](auto h) {
        using H = decltype(h);
        H::final(keyed<H>(s), static_cast<uint8_t*>(macOut));
    });
}

void CCHmac(CCHmacAlgorithm algorithm, const void* key, size_t keyLength, const void* data, size_t dataLength,
            void* macOut) {
    CCHmacContext ctx;
    CCHmacInit(&ctx, algorithm, key, keyLength);
    CCHmacUpdate(&ctx, data, dataLength);
    CCHmacFinal(&ctx, macOut);
    explicit_bzero(&ctx, sizeof ctx);
}
