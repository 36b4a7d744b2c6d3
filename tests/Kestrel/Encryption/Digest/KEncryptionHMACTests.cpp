/*
 * Checks KEncryptionHMAC against published known answers and against the platform's CCHmac. A
 * helper builds an HMAC from a text key and message data, optionally choosing an algorithm, and
 * each test then reads its constant, its digest length or its result. The tests rely on SHA1 being
 * the default algorithm and on HMAC() keeping its first result, so later algorithm changes are
 * ignored. They also rely on an unrecognised algorithm name raising an NSException with the reason
 * "Unknown algorithm" whenever the algorithm is resolved.
 */
#include <gmock/gmock.h>

#include "Kestrel/Encryption/Digest/KEncryptionHMAC.h"
#include "Platform/CommonCrypto/CommonHMAC.h"
#include "tests/Kestrel/Encryption/EncryptionTestSupport.h"

using crypto_test::hex;

namespace {

// Leaves the algorithm unset when given nil, so the default can be observed. The key is taken as a
// string, so only text keys are tested through this helper.
Ref<KEncryptionHMAC> hmac(const Ref<NSString>& key, const Ref<NSData>& data, const Ref<NSString>& algorithm) {
    auto h = make<KEncryptionHMAC>();
    h->initWithKeyData(key, data);
    if (algorithm) h->setAlgorithm(algorithm);
    return h;
}

}  // namespace

// RFC 2202 and RFC 4231, the test cases whose keys are text.
TEST(KEncryptionHMAC, KnownAnswersForEveryAlgorithm) {
    // Each row pairs an algorithm name with the CommonHMAC constant and the digest length in bytes
    // it must map to. A 20-byte length shows as 40 hex digits in the expected strings.
    struct Case {
        const Ref<NSString>& algorithm;
        int constant;
        int length;
        const char* jefe;     // key "Jefe", "what do ya want for nothing?"
        const char* hiThere;  // key of twenty 0x0b bytes, "Hi There"
    };
    const Case cases[] = {
        {KEncryptionHMACAlgorithmSHA1, kCCHmacAlgSHA1, 20, "effcdf6ae5eb2fa2d27416d5f184df9c259a7c79",
         "b617318655057264e28bc0b6fb378c8ef146be00"},
        {KEncryptionHMACAlgorithmSHA224, kCCHmacAlgSHA224, 28,
         "a30e01098bc6dbbf45690f3a7e9e6d0f8bbea2a39e6148008fd05e44",
         "896fb1128abbdf196832107cd49df33f47b4b1169912ba4f53684b22"},
        {KEncryptionHMACAlgorithmSHA256, kCCHmacAlgSHA256, 32,
         "5bdcc146bf60754e6a042426089575c75a003f089d2739839dec58b964ec3843",
         "b0344c61d8db38535ca8afceaf0bf12b881dc200c9833da726e9376c2e32cff7"},
        {KEncryptionHMACAlgorithmSHA384, kCCHmacAlgSHA384, 48,
         "af45d2e376484031617f78d2b58a6b1b9c7ef464f5a01b47e42ec3736322445e8e2240ca5e69e2c78b3239ecfab21649",
         "afd03944d84895626b0825f4ab46907f15f9dadbe4101ec682aa034c7cebc59cfaea9ea9076ede7f4af152e8b2fa9cb6"},
        {KEncryptionHMACAlgorithmSHA512, kCCHmacAlgSHA512, 64,
         "164b7a7bfcf819e2e395fbe73b56e0a387bd64222e831fd610270cd7ea2505549758bf75c05a994a6d034f65f8f0e6fd"
         "caeab1a34d4a6b4b636e070a38bce737",
         "87aa7cdea5ef619d4ff0b4241a1d6cb02379f4e2ce4ec2787ad0b30545e17cdedaa833b7d6b8a702038b274eaea3f4e4"
         "be9d914eeb61f1702e696c203a126854"},
        {KEncryptionHMACAlgorithmMD5, kCCHmacAlgMD5, 16, "750c783e6ab0b503eaa86e310a5db738", nullptr},
    };
    for (const Case& c : cases) {
        // Names the algorithm in any failure message, so a mismatch can be traced to its row.
        SCOPED_TRACE(c.algorithm->utf8());
        auto h = hmac(ns("Jefe"), dataOf("what do ya want for nothing?"), c.algorithm);
        EXPECT_EQ(h->algorithmConstant(), c.constant);
        EXPECT_EQ(h->algorithmDigestLength(), c.length);
        EXPECT_EQ(hex(h->HMAC()->vector()), c.jefe);
        // The MD5 row has no "Hi There" answer, so the second vector is skipped when it is null.
        if (c.hiThere) {
            EXPECT_EQ(
                hex(hmac(ns(std::string(20, '\x0b')), dataOf("Hi There"), c.algorithm)->HMAC()->vector()),
                c.hiThere);
        }
    }
}

// Once HMAC() has run, setting another algorithm changes neither the length nor the object
// returned. The SHA256 result of 32 bytes is kept even after switching to MD5, which would give
// 16.
TEST(KEncryptionHMAC, TheResultIsKeptOnceComputed) {
    auto h = hmac(ns("Jefe"), dataOf("what do ya want for nothing?"), nullptr);
    // With no algorithm set, SHA1 is the default.
    EXPECT_TRUE(h->algorithm()->isEqual(KEncryptionHMACAlgorithmSHA1));
    h->setAlgorithm(KEncryptionHMACAlgorithmSHA256);
    Ref<NSData> first = h->HMAC();
    EXPECT_EQ(first->length(), 32u);
    h->setAlgorithm(KEncryptionHMACAlgorithmMD5);
    EXPECT_EQ(h->HMAC(), first);  // the same object
}

TEST(KEncryptionHMAC, EveryByteOfMessageAndKeyIsAuthenticated) {
    // Bytes after a zero byte change the MAC, in the message and in the key; binary messages work.
    const std::string message("ab\0cd", 5);
    Ref<NSData> whole = hmac(ns("key"), dataOf(message), nullptr)->HMAC();
    EXPECT_FALSE(whole->isEqual(hmac(ns("key"), dataOf("ab"), nullptr)->HMAC()));
    EXPECT_FALSE(whole->isEqual(hmac(ns("key"), dataOf(std::string("ab\0ce", 5)), nullptr)->HMAC()));
    // The expected value comes from CCHmac with explicit lengths, so cutting the message at its
    // zero byte would give a different 20-byte SHA1 result.
    uint8_t expected[20];
    CCHmac(kCCHmacAlgSHA1, "key", 3, message.data(), message.size(), expected);
    EXPECT_EQ(hex(whole->vector()), hex(expected, 20));

    // A key with an embedded zero must differ from the key cut at that zero, so the string key has
    // to be used with its full length.
    EXPECT_FALSE(hmac(ns(std::string("k\0ey", 4)), dataOf("m"), nullptr)
                     ->HMAC()
                     ->isEqual(hmac(ns("k"), dataOf("m"), nullptr)->HMAC()));

    const uint8_t binary[] = {0xff, 0xfe, 0x00, 0x80};
    CCHmac(kCCHmacAlgSHA1, "key", 3, binary, sizeof binary, expected);
    EXPECT_EQ(hex(hmac(ns("key"), NSData::dataWithBytes(binary, sizeof binary), nullptr)->HMAC()->vector()),
              hex(expected, 20));
}

// The name is not one of the known algorithms. Both the constant lookup and computing the MAC
// raise, so no fallback algorithm is chosen.
TEST(KEncryptionHMAC, AnUnknownAlgorithmFailsTheAssertion) {
    auto h = hmac(ns("key"), dataOf("m"), ns("KEncryptionHMACAlgorithmSHA3"));
    EXPECT_EQ(reasonOf<NSException>([&] { h->algorithmConstant(); }), "Unknown algorithm");
    EXPECT_EQ(reasonOf<NSException>([&] { h->HMAC(); }), "Unknown algorithm");
}
