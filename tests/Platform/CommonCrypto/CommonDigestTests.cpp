/*
 * Checks each message digest two ways: through its one-shot function, and through init, update and
 * final fed in pieces. Both are wrapped in a Digest record built once per algorithm and looked up
 * by name. The tests compare known digests, require streaming in any piece size to match the
 * one-shot result, fork a SHA-256 context by copying it, and check the convenience overloads that
 * digest byte strings.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Platform/CommonCrypto/CommonDigest.h"
#include "tests/Platform/CommonCrypto/CryptoTestSupport.h"

using namespace crypto_test;

namespace {

// One algorithm: its one-shot function and its streaming functions fed in pieces of a given size.
struct Digest {
    const char* name;
    // Digest size in bytes; the hex strings returned are twice as long.
    int length;
    std::function<std::string(std::string_view)> oneShot;
    std::function<std::string(std::string_view, size_t)> pieces;
};

// Binds one algorithm's functions into two lambdas that capture the pointers by value. Context is
// the state type and Length the digest size in bytes, which also sizes the stack buffers. SHA-224
// and SHA-384 are given the SHA-256 and SHA-512 contexts.
template <class Context, int Length>
Digest digest(const char* name, unsigned char* (*oneShot)(const void*, CC_LONG, unsigned char*),
              int (*init)(Context*), int (*update)(Context*, const void*, CC_LONG),
              int (*final)(unsigned char*, Context*)) {
    return {name, Length,
            [=](std::string_view message) {
                unsigned char md[Length];
                // The one-shot function must return the very buffer it was given.
                EXPECT_EQ(oneShot(message.data(), static_cast<CC_LONG>(message.size()), md), md);
                return hex(md, Length);
            },
            [=](std::string_view message, size_t piece) {
                Context c;
                // init, update and final must each return 1.
                EXPECT_EQ(init(&c), 1);
                // An empty message makes no update call, so the digest of "" comes from init and
                // final alone; piece must be nonzero.
                for (size_t at = 0; at < message.size(); at += piece) {
                    size_t n = std::min(piece, message.size() - at);
                    EXPECT_EQ(update(&c, message.data() + at, static_cast<CC_LONG>(n)), 1);
                }
                unsigned char md[Length];
                EXPECT_EQ(final(md, &c), 1);
                return hex(md, Length);
            }};
}

const std::vector<Digest>& digests() {
    // A function-local static, built on first use, so every later call returns the same eight
    // entries.
    static const std::vector<Digest> all = {
        digest<CC_MD2_CTX, CC_MD2_DIGEST_LENGTH>("MD2", CC_MD2, CC_MD2_Init, CC_MD2_Update, CC_MD2_Final),
        digest<CC_MD4_CTX, CC_MD4_DIGEST_LENGTH>("MD4", CC_MD4, CC_MD4_Init, CC_MD4_Update, CC_MD4_Final),
        digest<CC_MD5_CTX, CC_MD5_DIGEST_LENGTH>("MD5", CC_MD5, CC_MD5_Init, CC_MD5_Update, CC_MD5_Final),
        digest<CC_SHA1_CTX, CC_SHA1_DIGEST_LENGTH>("SHA1", CC_SHA1, CC_SHA1_Init, CC_SHA1_Update, CC_SHA1_Final),
        digest<CC_SHA256_CTX, CC_SHA224_DIGEST_LENGTH>("SHA224", CC_SHA224, CC_SHA224_Init, CC_SHA224_Update,
                                                       CC_SHA224_Final),
        digest<CC_SHA256_CTX, CC_SHA256_DIGEST_LENGTH>("SHA256", CC_SHA256, CC_SHA256_Init, CC_SHA256_Update,
                                                       CC_SHA256_Final),
        digest<CC_SHA512_CTX, CC_SHA384_DIGEST_LENGTH>("SHA384", CC_SHA384, CC_SHA384_Init, CC_SHA384_Update,
                                                       CC_SHA384_Final),
        digest<CC_SHA512_CTX, CC_SHA512_DIGEST_LENGTH>("SHA512", CC_SHA512, CC_SHA512_Init, CC_SHA512_Update,
                                                       CC_SHA512_Final),
    };
    return all;
}

const Digest& named(std::string_view name) {
    for (const Digest& d : digests()) {
        if (name == d.name) return d;
    }
    // An unknown name throws invalid_argument, so a mistyped case fails the test instead of
    // checking some other digest.
    throw std::invalid_argument(std::string(name));
}

// At 56 bytes, with 64-byte blocks, the padding byte and length field no longer fit after the
// message, so padding spills into a second block. kTwoLongBlocks, at 112 bytes, does the same for
// 128-byte blocks.
const std::string kTwoBlocks = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
const std::string kTwoLongBlocks =
    "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrstnopqrstu";

}  // namespace

// RFC 1319, 1320 and 1321 (test suites) and FIPS 180-4 (the examples of its appendices).
TEST(CommonDigest, KnownAnswers) {
    struct Case {
        const char* algorithm;
        std::string message;
        const char* digest;
    };
    const Case cases[] = {
        {"MD2", "", "8350e5a3e24c153df2275c9f80692773"},
        {"MD2", "abc", "da853b0d3f88d99b30283a69e6ded6bb"},
        {"MD2", "message digest", "ab4f496bfb2a530b219ff33031fe06b0"},
        {"MD2", "abcdefghijklmnopqrstuvwxyz", "4e8ddff3650292ab5a4108c3aa47940b"},
        {"MD4", "", "31d6cfe0d16ae931b73c59d7e0c089c0"},
        {"MD4", "abc", "a448017aaf21d8525fc10ae87aa6729d"},
        {"MD4", "message digest", "d9130a8164549fe818874806e1c7014b"},
        {"MD5", "", "d41d8cd98f00b204e9800998ecf8427e"},
        {"MD5", "abc", "900150983cd24fb0d6963f7d28e17f72"},
        {"MD5", "message digest", "f96b697d7cb7938d525a2f31aaf161d0"},
        {"MD5", "12345678901234567890123456789012345678901234567890123456789012345678901234567890",
         "57edf4a22be3c955ac49da2e2107b67a"},
        {"SHA1", "", "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {"SHA1", "abc", "a9993e364706816aba3e25717850c26c9cd0d89d"},
        {"SHA1", kTwoBlocks, "84983e441c3bd26ebaae4aa1f95129e5e54670f1"},
        {"SHA224", "abc", "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7"},
        {"SHA224", kTwoBlocks, "75388b16512776cc5dba5da1fd890150b0c6455cb4f58b1952522525"},
        {"SHA256", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"SHA256", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        {"SHA256", kTwoBlocks, "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {"SHA384", "abc",
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7"},
        {"SHA384", kTwoLongBlocks,
         "09330c33f71147e83d192fc782cd1b4753111b173b3b05d22fa08086e3b0f712fcc7c71a557e2db966c3e9fa91746039"},
        {"SHA512", "abc",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
         "454d4423643ce80e2a9ac94fa54ca49f"},
        {"SHA512", kTwoLongBlocks,
         "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018501d289e4900f7e4331b99dec4b5433a"
         "c7d329eeb6dd26545e96e55b874be909"},
    };
    // Pieces of 7 bytes divide neither 64 nor 128, so streamed updates straddle block edges.
    for (const Case& c : cases) {
        const Digest& d = named(c.algorithm);
        EXPECT_EQ(d.oneShot(c.message), c.digest) << c.algorithm << " of \"" << c.message << "\"";
        EXPECT_EQ(d.pieces(c.message, 7), c.digest) << c.algorithm << " in pieces of \"" << c.message << "\"";
    }
}

TEST(CommonDigest, StreamingInAnyPiecesEqualsOneShot) {
    std::string message;
    // 1000 bytes of char(i * 31 + 7), wrapping at the char range. Because 31 is odd, each run of
    // 256 covers every byte value.
    for (int i = 0; i < 1000; ++i) message += static_cast<char>(i * 31 + 7);
    for (const Digest& d : digests()) {
        std::string whole = d.oneShot(message);
        // Two hex characters per byte, so SHA-256 gives 64.
        EXPECT_EQ(whole.size(), static_cast<size_t>(d.length) * 2) << d.name;
        // Pieces of 1, 3 and 1000, plus sizes around 64 and 128, cover partial, exact and
        // overflowing blocks for both block sizes.
        for (size_t piece : {1, 3, 64, 127, 128, 129, 1000}) {
            EXPECT_EQ(d.pieces(message, piece), whole) << d.name << " in pieces of " << piece;
        }
    }
}

TEST(CommonDigest, ContextsCanBeCopiedToForkADigest) {
    CC_SHA256_CTX a;
    CC_SHA256_Init(&a);
    CC_SHA256_Update(&a, "ab", 2);
    // Copying the context after "ab" forks it. Finishing a with "c" does not disturb b, which goes
    // on to digest "abx".
    CC_SHA256_CTX b = a;
    CC_SHA256_Update(&a, "c", 1);
    unsigned char md[CC_SHA256_DIGEST_LENGTH];
    CC_SHA256_Final(md, &a);
    EXPECT_EQ(hex(md, sizeof md), named("SHA256").oneShot("abc"));
    CC_SHA256_Update(&b, "x", 1);
    CC_SHA256_Final(md, &b);
    EXPECT_EQ(hex(md, sizeof md), named("SHA256").oneShot("abx"));
}

TEST(CommonDigest, ConveniencesDigestByteStrings) {
    // Overloads taking a C string, std::string or string_view return the digest bytes, whose size
    // is the digest length even for an empty input.
    EXPECT_EQ(hex(CC_MD5("abc")), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(hex(CC_SHA1(std::string("abc"))), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(hex(CC_SHA512(std::string_view("abc"))), named("SHA512").oneShot("abc"));
    EXPECT_EQ(CC_SHA384("").size(), static_cast<size_t>(CC_SHA384_DIGEST_LENGTH));
}
