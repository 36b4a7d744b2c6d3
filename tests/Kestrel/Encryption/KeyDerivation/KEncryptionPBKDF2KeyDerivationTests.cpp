/*
 * Tests the PBKDF2 function CCKeyDerivationPBKDF and the KEncryptionPBKDF2KeyDerivation class
 * built on it. The function is checked against published known answers and against nettle's PBKDF2
 * for each HMAC pseudo-random function, and its argument checks are pinned to return -1. The class
 * is configured through an options dictionary of algorithm, passphrase, salt, key length and
 * rounds, and derivedKey resolves those options to produce the key. The tests cover its results,
 * its exceptions for missing, mistyped or out-of-range options, and a description that hides the
 * passphrase.
 */
#include <gmock/gmock.h>
#include <nettle/hmac.h>
#include <nettle/pbkdf2.h>

#include "Kestrel/Encryption/KeyDerivation/PBKDF2/CCKeyDerivationPBKDF.h"
#include "Kestrel/Encryption/KeyDerivation/PBKDF2/KEncryptionPBKDF2KeyDerivation.h"
#include "tests/Kestrel/Encryption/EncryptionTestSupport.h"

using ::testing::HasSubstr;
using ::testing::Not;
using namespace crypto_test;

namespace {

// Returns the key as hex after expecting a return of 0. The pseudo-random function defaults to
// HMAC-SHA1.
std::string pbkdf2(std::string_view password, std::string_view salt, unsigned rounds, size_t length,
                   CCPseudoRandomAlgorithm prf = kCCPRFHmacAlgSHA1) {
    std::vector<uint8_t> key(length);
    int result = CCKeyDerivationPBKDF(kCCPBKDF2, password.data(), password.size(),
                                      reinterpret_cast<const uint8_t*>(salt.data()), salt.size(), prf, rounds,
                                      key.data(), key.size());
    EXPECT_EQ(result, 0);
    return hex(key);
}

// The same derivation by nettle, as an independent reference.
template <class Context, void (*SetKey)(Context*, size_t, const uint8_t*),
          void (*Update)(Context*, size_t, const uint8_t*), void (*Digest)(Context*, size_t, uint8_t*),
          size_t Size>
std::string reference(std::string_view password, std::string_view salt, unsigned rounds, size_t length) {
    // The template arguments are nettle's HMAC context, key, update and digest functions for one
    // hash, with Size as its digest length. The function pointers are cast to nettle's generic
    // types so nettle_pbkdf2 can call them on the context.
    Context ctx;
    SetKey(&ctx, password.size(), reinterpret_cast<const uint8_t*>(password.data()));
    std::vector<uint8_t> key(length);
    nettle_pbkdf2(&ctx, reinterpret_cast<nettle_hash_update_func*>(Update),
                  reinterpret_cast<nettle_hash_digest_func*>(Digest), Size, rounds, salt.size(),
                  reinterpret_cast<const uint8_t*>(salt.data()), length, key.data());
    return hex(key);
}

// Sets all five options at once after init, with the algorithm defaulting to HMAC-SHA1.
Ref<KEncryptionPBKDF2KeyDerivation> derivation(
    const Ref<NSString>& passphrase, const Ref<NSData>& salt, int keyLength, int rounds,
    const Ref<NSString>& algorithm = KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA1Algorithm) {
    auto d = make<KEncryptionPBKDF2KeyDerivation>();
    d->init();
    d->setValuesForOptions(nsdict({{KEncryptionPBKDF2KeyDerivationPseudoRandomAlgorithmOption, algorithm},
                                   {KEncryptionPBKDF2KeyDerivationPassphraseOption, passphrase},
                                   {KEncryptionPBKDF2KeyDerivationPassphraseSaltOption, salt},
                                   {KEncryptionPBKDF2KeyDerivationKeyLengthOption, keyLength},
                                   {KEncryptionPBKDF2KeyDerivationRoundsOption, rounds}}));
    return d;
}

}  // namespace

// RFC 6070, all but the vector of 16,777,216 rounds.
TEST(CCKeyDerivationPBKDF, KnownAnswers) {
    EXPECT_EQ(pbkdf2("password", "salt", 1, 20), "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6");
    EXPECT_EQ(pbkdf2("password", "salt", 2, 20), "ea600e44311f192490414fa62d3027f05da0c066");
    EXPECT_EQ(pbkdf2("password", "salt", 4096, 20), "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633");
    EXPECT_EQ(pbkdf2("passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25),
              "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038");
    // The zero bytes in the password and salt are passed with explicit lengths, so both are used
    // in full.
    EXPECT_EQ(pbkdf2(std::string_view("pass\0word", 9), std::string_view("sa\0lt", 5), 4096, 16),
              "56fa6aa75548099dcc37d7f03425e0c3");
}

TEST(CCKeyDerivationPBKDF, EveryPseudoRandomFunctionMatchesTheReference) {
    using Reference = std::string (*)(std::string_view, std::string_view, unsigned, size_t);
    const std::pair<CCPseudoRandomAlgorithm, Reference> functions[] = {
        {kCCPRFHmacAlgSHA1,
         reference<hmac_sha1_ctx, hmac_sha1_set_key, hmac_sha1_update, hmac_sha1_digest, 20>},
        {kCCPRFHmacAlgSHA224,
         reference<hmac_sha224_ctx, hmac_sha224_set_key, hmac_sha224_update, hmac_sha224_digest, 28>},
        {kCCPRFHmacAlgSHA256,
         reference<hmac_sha256_ctx, hmac_sha256_set_key, hmac_sha256_update, hmac_sha256_digest, 32>},
        {kCCPRFHmacAlgSHA384,
         reference<hmac_sha384_ctx, hmac_sha384_set_key, hmac_sha384_update, hmac_sha384_digest, 48>},
        {kCCPRFHmacAlgSHA512,
         reference<hmac_sha512_ctx, hmac_sha512_set_key, hmac_sha512_update, hmac_sha512_digest, 64>},
    };
    // 132 bytes is the longest salt the function accepts; 133 is refused below.
    const std::string salt(132, 's');  // the longest salt
    for (const auto& [prf, function] : functions) {
        // The lengths 65 and 100 span several blocks for each function. For SHA-256, 100 bytes are
        // three full blocks of 32 plus four bytes of a fourth.
        for (size_t length : {1, 20, 32, 65, 100}) {
            EXPECT_EQ(pbkdf2("password", salt, 3, length, prf), function("password", salt, 3, length))
                << "function " << prf << ", " << length << " bytes";
        }
    }
    // 32 bytes with HMAC-SHA1 take two blocks, the second cut to 12 bytes
    std::string twoBlocks = pbkdf2("password", "salt", 2, 32);
    // The first 20 bytes equal the two-round 20-byte answer, since the first block does not depend
    // on the output length.
    EXPECT_EQ(twoBlocks.substr(0, 40), "ea600e44311f192490414fa62d3027f05da0c066");
}

TEST(CCKeyDerivationPBKDF, RefusedArgumentsAnswerMinusOne) {
    uint8_t key[16];
    // A zeroed salt buffer, long enough for every salt length tried.
    const uint8_t salt[140] = {};
    struct Case {
        const char* what;
        CCPBKDFAlgorithm algorithm;
        size_t saltLength;
        CCPseudoRandomAlgorithm prf;
        unsigned rounds;
        size_t keyLength;
    };
    // The refused cases are an algorithm other than PBKDF2, an empty salt or one over 132 bytes,
    // pseudo-random function numbers 0 and 6, zero rounds and a zero-length key.
    const Case cases[] = {
        {"algorithm", 3, 8, kCCPRFHmacAlgSHA1, 1, 16},
        {"empty salt", kCCPBKDF2, 0, kCCPRFHmacAlgSHA1, 1, 16},
        {"salt of 133 bytes", kCCPBKDF2, 133, kCCPRFHmacAlgSHA1, 1, 16},
        {"unknown pseudo-random function 0", kCCPBKDF2, 8, 0, 1, 16},
        {"unknown pseudo-random function 6", kCCPBKDF2, 8, 6, 1, 16},
        {"no rounds", kCCPBKDF2, 8, kCCPRFHmacAlgSHA1, 0, 16},
        {"no key", kCCPBKDF2, 8, kCCPRFHmacAlgSHA1, 1, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(
            CCKeyDerivationPBKDF(c.algorithm, "pw", 2, salt, c.saltLength, c.prf, c.rounds, key, c.keyLength),
            -1)
            << c.what;
    }
    // A null password is refused with a non-zero length but accepted with length zero. A 129-byte
    // salt is accepted by the function even though the class refuses it.
    EXPECT_EQ(CCKeyDerivationPBKDF(kCCPBKDF2, nullptr, 2, salt, 8, kCCPRFHmacAlgSHA1, 1, key, 16), -1);
    EXPECT_EQ(CCKeyDerivationPBKDF(kCCPBKDF2, nullptr, 0, salt, 8, kCCPRFHmacAlgSHA1, 1, key, 16), 0);
    EXPECT_EQ(CCKeyDerivationPBKDF(kCCPBKDF2, "pw", 2, salt, 129, kCCPRFHmacAlgSHA1, 1, key, 16), 0);
}

TEST(KEncryptionPBKDF2KeyDerivation, DerivesFromTheOptions) {
    auto d = derivation(ns("password"), dataOf("salt"), 20, 4096);
    Ref<NSData> key = d->derivedKey();
    // Matches the 4096-round known answer above, and the key comes back immutable.
    EXPECT_EQ(hex(key->vector()), "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633");
    EXPECT_FALSE(key->isKindOf<NSMutableData>());
    EXPECT_TRUE(d->derivedKey()->isEqual(key));  // derived anew, equal

    // a passphrase outside ASCII derives from all of its UTF-8 bytes
    auto accented = ns("pässwörd");
    EXPECT_EQ(hex(derivation(accented, dataOf("salt"), 32, 2,
                             KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA256Algorithm)
                      ->derivedKey()
                      ->vector()),
              pbkdf2(accented->utf8(), "salt", 2, 32, kCCPRFHmacAlgSHA256));
    // The two accented letters take two bytes each in UTF-8, so eight characters give ten bytes.
    EXPECT_EQ(accented->utf8().size(), 10u);

    // pseudoRandomAlgorithms maps each algorithm name to its number, and HMAC-SHA384 maps to 4.
    EXPECT_TRUE(KEncryptionPBKDF2KeyDerivation::pseudoRandomAlgorithms()
                    ->objectForKey(KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA384Algorithm)
                    ->isEqual(ns(4)));
}

TEST(KEncryptionPBKDF2KeyDerivation, BadOptionsAreRefused) {
    auto missing = make<KEncryptionPBKDF2KeyDerivation>();
    missing->init();
    // A missing algorithm fails only when deriving, while a string for the key length is refused
    // at once by setValueForOption.
    EXPECT_EQ(reasonOf<KInvalidArgumentException>([&] { missing->derivedKey(); }),
              "The option KEncryptionPBKDF2KeyDerivationPseudoRandomAlgorithmOption is required");
    EXPECT_THAT(reasonOf<KInvalidArgumentException>([&] {
                    missing->setValueForOption(ns("16"), KEncryptionPBKDF2KeyDerivationKeyLengthOption);
                }),
                HasSubstr("must be a NSNumber"));

    // The class allows at most 128 salt bytes, stricter than the function's 132, and its message
    // includes the data's description.
    Ref<NSData> longSalt = dataOf(std::string(129, 's'));
    EXPECT_EQ(reasonOf<NSException>([&] { derivation(ns("pw"), longSalt, 16, 1)->derivedKey(); }),
              "Passphrase salt is too long: " + longSalt->description()->utf8());
    EXPECT_EQ(reasonOf<NSException>([] {
                  derivation(ns("pw"), dataOf("salt"), 16, 1, ns("KEncryptionPBKDF2KeyDerivationPseudoRandomMD5"))
                      ->derivedKey();
              }),
              "Unknown algorithm: KEncryptionPBKDF2KeyDerivationPseudoRandomMD5");
    // Zero or negative key lengths and rounds are refused only with the generic message.
    const std::pair<int, int> refused[] = {{16, 0}, {0, 1}, {16, -1}, {-16, 1}};  // key length, rounds
    for (const auto& [length, count] : refused) {
        int keyLength = length, rounds = count;  // captured by the lambda below
        EXPECT_EQ(reasonOf<NSException>(
                      [&] { derivation(ns("pw"), dataOf("salt"), keyLength, rounds)->derivedKey(); }),
                  "Error deriving key")
            << keyLength << " bytes, " << rounds << " rounds";
    }
    // An empty salt fails with the same generic message.
    EXPECT_EQ(reasonOf<NSException>([] { derivation(ns("pw"), NSData::data(), 16, 1)->derivedKey(); }),
              "Error deriving key");

    // The base class has no derivation of its own, so derivedKey raises an abstract-method
    // exception naming deriveKey.
    auto abstract = make<KEncryptionKeyDerivation>();
    abstract->init();
    EXPECT_EQ(reasonOf<KAbstractMethodException>([&] { abstract->derivedKey(); }),
              "Please override [KEncryptionKeyDerivation-deriveKey] in KEncryptionKeyDerivation");
}

TEST(KEncryptionPBKDF2KeyDerivation, TheDescriptionMasksThePassphrase) {
    // The rounds option name still appears, so the other options stay visible while only the
    // passphrase is masked.
    std::string description = derivation(ns("correct horse"), dataOf("salt"), 16, 1)->description()->utf8();
    EXPECT_THAT(description, HasSubstr("<masked>"));
    EXPECT_THAT(description, HasSubstr("KEncryptionPBKDF2KeyDerivationRoundsOption"));
    EXPECT_THAT(description, Not(HasSubstr("correct horse")));
}
