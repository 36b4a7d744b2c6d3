/*
 * Checks HMAC over each supported hash in four ways: the one-shot CCHmac against known MACs, a
 * keyed context reused for several messages and copied, an empty key and an unknown algorithm, and
 * every message length up to 300 bytes against the nettle library's own HMAC. The helper mac sizes
 * its buffer with macLength and returns hex. reference wraps nettle's set-key, update and digest
 * functions for one hash, so both sides yield comparable strings.
 */
#include <gtest/gtest.h>
#include <nettle/hmac.h>

#include "Platform/CommonCrypto/CommonDigest.h"
#include "Platform/CommonCrypto/CommonHMAC.h"
#include "tests/Platform/CommonCrypto/CryptoTestSupport.h"

using namespace crypto_test;

namespace {

// Output size in bytes for each algorithm; any value not listed, including unknown ones, falls
// through to the SHA-512 size of 64.
size_t macLength(CCHmacAlgorithm algorithm) {
    switch (algorithm) {
        case kCCHmacAlgMD5:
            return CC_MD5_DIGEST_LENGTH;
        case kCCHmacAlgSHA1:
            return CC_SHA1_DIGEST_LENGTH;
        case kCCHmacAlgSHA224:
            return CC_SHA224_DIGEST_LENGTH;
        case kCCHmacAlgSHA256:
            return CC_SHA256_DIGEST_LENGTH;
        case kCCHmacAlgSHA384:
            return CC_SHA384_DIGEST_LENGTH;
        default:
            return CC_SHA512_DIGEST_LENGTH;
    }
}

// One-shot form with no context; out is sized by macLength so it can hold the whole MAC, and the
// result is returned as hex.
std::string mac(CCHmacAlgorithm algorithm, const std::vector<uint8_t>& key,
                const std::vector<uint8_t>& data) {
    std::vector<uint8_t> out(macLength(algorithm));
    CCHmac(algorithm, key.data(), key.size(), data.data(), data.size(), out.data());
    return hex(out);
}

// 54 bytes; in the cases it is paired with keys of 80 or 131 bytes, longer than the 64- or
// 128-byte hash blocks.
const std::vector<uint8_t> kLargeKeyText = text("Test Using Larger Than Block-Size Key - Hash Key First");

}  // namespace

// RFC 2202 (MD5, SHA-1) and RFC 4231 (SHA-224 to SHA-512): short keys, a key of block size or more
// (hashed first) and binary keys and messages.
TEST(CommonHMAC, KnownAnswers) {
    struct Case {
        CCHmacAlgorithm algorithm;
        std::vector<uint8_t> key, data;
        const char* mac;
    };
    const auto hiThere = text("Hi There");
    const auto jefe = text("Jefe");
    const auto question = text("what do ya want for nothing?");
    const Case cases[] = {
        {kCCHmacAlgMD5, repeated(0x0b, 16), hiThere, "9294727a3638bb1c13f48ef8158bfc9d"},
        {kCCHmacAlgMD5, jefe, question, "750c783e6ab0b503eaa86e310a5db738"},
        {kCCHmacAlgMD5, repeated(0xaa, 16), repeated(0xdd, 50), "56be34521d144c88dbb8c733f0e8b3f6"},
        {kCCHmacAlgMD5, repeated(0xaa, 80), kLargeKeyText, "6b1ab7fe4bd7bf8f0b62e6ce61b9d0cd"},
        {kCCHmacAlgSHA1, repeated(0x0b, 20), hiThere, "b617318655057264e28bc0b6fb378c8ef146be00"},
        {kCCHmacAlgSHA1, jefe, question, "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"},
        {kCCHmacAlgSHA1, repeated(0xaa, 20), repeated(0xdd, 50), "125d7342b9ac11cd91a39af48aa17b4f63f175d3"},
        {kCCHmacAlgSHA1, repeated(0xaa, 80), kLargeKeyText, "aa4ae5e15272d00e95705637ce8a3b55ed402112"},
        {kCCHmacAlgSHA224, repeated(0x0b, 20), hiThere,
         "896fb1128abbdf196832107cd49df33f47b4b1169912ba4f53684b22"},
        {kCCHmacAlgSHA224, jefe, question, "a30e01098bc6dbbf45690f3a7e9e6d0f8bbea2a39e6148008fd05e44"},
        {kCCHmacAlgSHA224, repeated(0xaa, 131), kLargeKeyText,
         "95e9a0db962095adaebe9b2d6f0dbce2d499f112f2d2b7273fa6870e"},
        {kCCHmacAlgSHA256, repeated(0x0b, 20), hiThere,
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {kCCHmacAlgSHA256, jefe, question,
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843"},
        {kCCHmacAlgSHA256, repeated(0xaa, 131), kLargeKeyText,
         "60e431591ee0b67f0d8a26aacbf5b77f8e0bc6213728c5140546040f0ee37f54"},
        {kCCHmacAlgSHA384, repeated(0x0b, 20), hiThere,
         "afd03944d84895626b0825f4ab46907f15f9dadbe4101ec682aa034c7cebc59cfaea9ea9076ede7f4af152e8b2fa9cb6"},
        {kCCHmacAlgSHA384, jefe, question,
         "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e8e2240ca5e69e2c78b3239ecfab21649"},
        {kCCHmacAlgSHA384, repeated(0xaa, 131), kLargeKeyText,
         "4ece084485813e9088d2c63a041bc5b44f9ef1012a2b588f3cd11f05033ac4c60c2ef6ab4030fe8296248df163f44952"},
        {kCCHmacAlgSHA512, repeated(0x0b, 20), hiThere,
         "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cdedaa833b7d6b8a702038b274eaea3f4e4"
         "be9d914eeb61f1702e696c203a126854"},
        {kCCHmacAlgSHA512, jefe, question,
         "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d034f65f8f0e6fd"
         "caeab1a34d4a6b4b636e070a38bce737"},
        {kCCHmacAlgSHA512, repeated(0xaa, 131), kLargeKeyText,
         "80b24263c7c1a3ebb71493c1dd7be8b49b46d1f41b4aeec1121b013783f8f3526b56d037e05f2598bd0fd2215d6a1e52"
         "95e64f73f63f0aec8b915a985d786598"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(mac(c.algorithm, c.key, c.data), c.mac) << "algorithm " << c.algorithm;
    }
}

TEST(CommonHMAC, AContextAuthenticatesMessageAfterMessageUnderItsKey) {
    const auto key = text("Jefe");
    const auto first = text("what do ya want for nothing?");
    const auto second = text("Hi There, and then some more text that fills more than one block of the hash.");
    for (CCHmacAlgorithm algorithm : {kCCHmacAlgSHA1, kCCHmacAlgMD5, kCCHmacAlgSHA256, kCCHmacAlgSHA384,
                                      kCCHmacAlgSHA512, kCCHmacAlgSHA224}) {
        CCHmacContext ctx;
        // After each Final the same context is used for the next message without a new Init, so
        // Final must leave it ready under the same key.
        CCHmacInit(&ctx, algorithm, key.data(), key.size());
        CCHmacContext copy = ctx;  // a copy carries the keyed state too
        std::vector<uint8_t> out(macLength(algorithm));
        // Running first, second, first checks that the longer second message leaves nothing behind
        // in the context.
        for (const auto& message : {first, second, first}) {
            // in two pieces, split inside the first block
            CCHmacUpdate(&ctx, message.data(), 5);
            CCHmacUpdate(&ctx, message.data() + 5, message.size() - 5);
            CCHmacFinal(&ctx, out.data());
            EXPECT_EQ(hex(out), mac(algorithm, key, message)) << "algorithm " << algorithm;
        }
        // The copy was taken before any message and still authenticates second as if freshly
        // keyed, so later use of ctx does not change the copy's state.
        CCHmacUpdate(&copy, second.data(), second.size());
        CCHmacFinal(&copy, out.data());
        EXPECT_EQ(hex(out), mac(algorithm, key, second)) << "algorithm " << algorithm;
    }
}

TEST(CommonHMAC, EmptyKeyAndMessageAndUnknownAlgorithm) {
    // HMAC-SHA256 with an empty key of an empty message (computed independently of RFC vectors).
    EXPECT_EQ(mac(kCCHmacAlgSHA256, {}, {}),
              "b613679a0814d9ec772f95d778c35fc5ff1697c493715653c6c712144292c5ad");
    CCHmacContext ctx;
    // Algorithm 99 is not one of the kinds; Init, Update and Final take it without returning any
    // status.
    CCHmacInit(&ctx, 99, "k", 1);
    CCHmacUpdate(&ctx, "m", 1);
    // Prefilled with 1 to 4, so any write by Final would show in the hex.
    uint8_t out[4] = {1, 2, 3, 4};
    CCHmacFinal(&ctx, out);
    EXPECT_EQ(hex(out, 4), "01020304");  // an unusable context writes nothing
}

namespace {

// nettle's own HMAC, as an independent reference.
template <class Context, void (*SetKey)(Context*, size_t, const uint8_t*),
          void (*Update)(Context*, size_t, const uint8_t*), void (*Digest)(Context*, size_t, uint8_t*),
          size_t Size>
std::string reference(const std::vector<uint8_t>& key, const std::vector<uint8_t>& data) {
    // Runs nettle's set-key, update and digest on a stack context. Size is the output length in
    // bytes and matches the CommonHMAC size for its paired algorithm, 16 through 64 in the table.
    Context ctx;
    SetKey(&ctx, key.size(), key.data());
    Update(&ctx, data.size(), data.data());
    uint8_t out[Size];
    Digest(&ctx, Size, out);
    return hex(out, Size);
}

}  // namespace

// Messages of every length across the padding boundaries of 64- and 128-byte blocks, and keys shorter
// than, as long as and longer than a block.
TEST(CommonHMAC, EveryMessageLengthMatchesTheReference) {
    using Reference = std::string (*)(const std::vector<uint8_t>&, const std::vector<uint8_t>&);
    const std::pair<CCHmacAlgorithm, Reference> algorithms[] = {
        {kCCHmacAlgMD5, reference<hmac_md5_ctx, hmac_md5_set_key, hmac_md5_update, hmac_md5_digest, 16>},
        {kCCHmacAlgSHA1, reference<hmac_sha1_ctx, hmac_sha1_set_key, hmac_sha1_update, hmac_sha1_digest, 20>},
        {kCCHmacAlgSHA224,
         reference<hmac_sha224_ctx, hmac_sha224_set_key, hmac_sha224_update, hmac_sha224_digest, 28>},
        {kCCHmacAlgSHA256,
         reference<hmac_sha256_ctx, hmac_sha256_set_key, hmac_sha256_update, hmac_sha256_digest, 32>},
        {kCCHmacAlgSHA384,
         reference<hmac_sha384_ctx, hmac_sha384_set_key, hmac_sha384_update, hmac_sha384_digest, 48>},
        {kCCHmacAlgSHA512,
         reference<hmac_sha512_ctx, hmac_sha512_set_key, hmac_sha512_update, hmac_sha512_digest, 64>},
    };
    std::vector<uint8_t> message;
    // message holds exactly length bytes when checked, because its next byte is appended after the
    // inner loops: 0 bytes first, 300 last.
    for (size_t length = 0; length <= 300; ++length) {
        // 64 is the block of MD5, SHA-1, SHA-224 and SHA-256, and 128 that of SHA-384 and SHA-512.
        // Each key length is thus shorter than, equal to or longer than some block; 200 exceeds
        // both and is hashed first.
        for (size_t keyLength : {3, 64, 128, 200}) {
            // Every key byte equals length modulo 256, so the key changes from one length to the
            // next.
            std::vector<uint8_t> key(keyLength, static_cast<uint8_t>(length));
            for (const auto& [algorithm, function] : algorithms) {
                EXPECT_EQ(mac(algorithm, key, message), function(key, message))
                    << "algorithm " << algorithm << ", message of " << length << ", key of " << keyLength;
            }
        }
        // Byte value length * 7 + 1, truncated to 8 bits.
        message.push_back(static_cast<uint8_t>(length * 7 + 1));
    }
}
