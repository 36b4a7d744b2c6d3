/*
 * Exercises the symmetric cryptor and random-byte API through three small helpers. create opens a
 * cryptor owned by a unique_ptr that releases it. cryptInPieces drives one cryptor through Update
 * calls of a fixed piece size and then Final. crypt combines the two for a one-call encrypt or
 * decrypt. The tests check known ciphertexts for each cipher family, PKCS7 padding, how many bytes
 * each Update releases or holds back, the status of each failure, accepted key lengths, the
 * default vector and reuse after Final; each cryptor is created, updated zero or more times and
 * then finished, in that order.
 */
#include <gtest/gtest.h>

#include <memory>

#include "Platform/CommonCrypto/CommonCryptor.h"
#include "Platform/CommonCrypto/CommonRandom.h"
#include "tests/Platform/CommonCrypto/CryptoTestSupport.h"

using namespace crypto_test;

namespace {

using Bytes = std::vector<uint8_t>;

// Lets unique_ptr hand the cryptor back through CCCryptorRelease when a test scope ends, including
// when a failed ASSERT returns early.
struct CryptorDeleter {
    void operator()(CCCryptor* c) const { CCCryptorRelease(c); }
};
using Cryptor = std::unique_ptr<CCCryptor, CryptorDeleter>;

// A failed creation is recorded as a test failure but the function still returns, so the caller
// may get a null Cryptor. An empty iv is passed as a null pointer, which the AMissingVector test
// shows behaves as an all-zero vector.
Cryptor create(CCOperation op, CCAlgorithm alg, CCOptions options, const Bytes& key, const Bytes& iv = {}) {
    CCCryptorRef ref = nullptr;
    CCCryptorStatus status = CCCryptorCreate(op, alg, options, key.data(), key.size(), iv.empty() ? nullptr : iv.data(), &ref);
    EXPECT_EQ(status, kCCSuccess);
    return Cryptor(ref);
}

// Crypts the input in pieces of the given size, then finishes; the status of the first failing call.
CCCryptorStatus cryptInPieces(CCCryptorRef c, const Bytes& input, size_t piece, Bytes& output) {
    output.clear();
    // Runs until a piece comes up short. When the input is a multiple of piece, one last Update
    // with zero bytes is made, and an empty input gives a single zero-length Update. For 64 bytes
    // in pieces of 5, twelve full pieces and one of 4 are fed. piece must be nonzero or at never
    // advances.
    for (size_t at = 0; at <= input.size(); at += piece) {
        size_t n = std::min(piece, input.size() - at);
        // Sizes the buffer by the cryptor's own forecast for this many bytes without finishing, so
        // the check that follows also proves the forecast equals what Update really writes.
        Bytes out(CCCryptorGetOutputLength(c, n, false));
        size_t moved = 0;
        CCCryptorStatus status = CCCryptorUpdate(c, input.data() + at, n, out.data(), out.size(), &moved);
        // Stops at the first failing Update, leaving output with only what earlier pieces
        // produced.
        if (status != kCCSuccess) return status;
        EXPECT_EQ(moved, out.size());
        output.insert(output.end(), out.begin(), out.begin() + moved);
        if (n < piece) break;
    }
    // The finishing forecast with no new input covers whatever is buffered plus any padding. Final
    // may write less, as when decryption strips a block of pure padding, so only the moved bytes
    // are kept.
    Bytes out(CCCryptorGetOutputLength(c, 0, true));
    size_t moved = 0;
    CCCryptorStatus status = CCCryptorFinal(c, out.data(), out.size(), &moved);
    if (status != kCCSuccess) return status;
    output.insert(output.end(), out.begin(), out.begin() + moved);
    return kCCSuccess;
}

// The default piece of 1 << 20 bytes exceeds every input here, so unless a piece is given, all
// input goes in one Update before Final. Any failure becomes a test failure, and whatever output
// was gathered is still returned.
Bytes crypt(CCOperation op, CCAlgorithm alg, CCOptions options, const Bytes& key, const Bytes& iv, const Bytes& input,
            size_t piece = 1 << 20) {
    Cryptor c = create(op, alg, options, key, iv);
    Bytes output;
    EXPECT_EQ(cryptInPieces(c.get(), input, piece, output), kCCSuccess);
    return output;
}

// Four 16-byte blocks of plaintext, written in hex and shared by the AES tests; kAESVector is the
// 16-byte vector used for CBC.
const Bytes kAESPlaintext = bytes(
    "6bc1bee22e409f96e93d7e117393172a ae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52ef f69f2445df4f9b17ad2b417be66c3710");
const Bytes kAESVector = bytes("000102030405060708090a0b0c0d0e0f");

}  // namespace

// NIST SP 800-38A (AES in ECB and CBC), FIPS 81 (DES in ECB and CBC), SP 800-67 (triple DES), RFC 2144
// (CAST-128), RFC 2268 (RC2) and the Blowfish reference vectors; no padding, so the blocks stand alone.
TEST(CommonCryptor, KnownAnswers) {
    // Options 0 selects CBC without padding and kCCOptionECBMode selects ECB, so each plaintext
    // must be whole blocks or Final fails. ciphertext is hex, compared after normalized.
    struct Case {
        const char* name;
        CCAlgorithm algorithm;
        CCOptions options;
        Bytes key, iv, plaintext;
        const char* ciphertext;
    };
    // 24 bytes of text, three 8-byte DES blocks.
    const Bytes fox = text("Now is the time for all ");
    const Case cases[] = {
        {"ECB-AES128", kCCAlgorithmAES, kCCOptionECBMode, bytes("2b7e151628aed2a6abf7158809cf4f3c"), {}, kAESPlaintext,
         "3ad77bb40d7a3660a89ecaf32466ef97 f5d3d58503b9699de785895a96fdbaaf"
         "43b1cd7f598ece23881b00e3ed030688 7b0c785e27e8ad3f8223207104725dd4"},
        {"CBC-AES128", kCCAlgorithmAES, 0, bytes("2b7e151628aed2a6abf7158809cf4f3c"), kAESVector, kAESPlaintext,
         "7649abac8119b246cee98e9b12e9197d 5086cb9b507219ee95db113a917678b2"
         "73bed6b8e3c1743b7116e69e22229516 3ff1caa1681fac09120eca307586e1a7"},
        {"CBC-AES192", kCCAlgorithmAES, 0, bytes("8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b"), kAESVector,
         kAESPlaintext,
         "4f021db243bc633d7178183a9fa071e8 b4d9ada9ad7dedf4e5e738763f69145a"
         "571b242012fb7ae07fa9baac3df102e0 08b0e27988598881d920a9e64f5615cd"},
        {"CBC-AES256", kCCAlgorithmAES, 0, bytes("603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4"),
         kAESVector, kAESPlaintext,
         "f58c4c04d6e5f1ba779eabfb5f7bfbd6 9cfc4e967edb808d679f777bc6702c7d"
         "39f23369a9d9bacfa530e26304231461 b2eb05e2c39be9fcda6c19078c6a9d1b"},
        {"ECB-DES", kCCAlgorithmDES, kCCOptionECBMode, bytes("0123456789abcdef"), {}, fox,
         "3fa40e8a984d4815 6a271787ab8883f9 893d51ec4b563b53"},
        {"CBC-DES", kCCAlgorithmDES, 0, bytes("0123456789abcdef"), bytes("1234567890abcdef"), fox,
         "e5c7cdde872bf27c 43e934008c389c0f 683788499a7c05f6"},
        {"ECB-TDEA", kCCAlgorithm3DES, kCCOptionECBMode,
         bytes("0123456789abcdef 23456789abcdef01 456789abcdef0123"), {}, text("The qufck brown fox jump"),
         "a826fd8ce53b855f cce21c8112256fe6 68d5c05dd9b6b900"},
        {"CAST-128", kCCAlgorithmCAST, kCCOptionECBMode, bytes("0123456712345678234567893456789a"), {},
         bytes("0123456789abcdef"), "238b4fe5847e44b2"},
        {"CAST-80", kCCAlgorithmCAST, kCCOptionECBMode, bytes("01234567123456782345"), {}, bytes("0123456789abcdef"),
         "eb6a711a2c02271b"},
        {"CAST-40", kCCAlgorithmCAST, kCCOptionECBMode, bytes("0123456712"), {}, bytes("0123456789abcdef"),
         "7ac816d16e9b302e"},
        {"RC2-64", kCCAlgorithmRC2, kCCOptionECBMode, bytes("ffffffffffffffff"), {}, bytes("ffffffffffffffff"),
         "278b27e42e2f0d49"},
        {"RC2-128", kCCAlgorithmRC2, kCCOptionECBMode, bytes("88bca90e90875a7f0f79c384627bafb2"), {},
         bytes("0000000000000000"), "2269552ab0f85ca6"},
        {"Blowfish", kCCAlgorithmBlowfish, kCCOptionECBMode, bytes("0000000000000000"), {}, bytes("0000000000000000"),
         "4ef997456198dd78"},
        {"Blowfish", kCCAlgorithmBlowfish, kCCOptionECBMode, bytes("ffffffffffffffff"), {}, bytes("ffffffffffffffff"),
         "51866fd5b85ecb8a"},
    };
    // Each case is checked four ways: encrypt and compare, decrypt the result back, then repeat
    // both in pieces of 5 and 3 bytes. Those sizes fall inside blocks of 8 and 16, so the cryptor
    // must carry partial blocks between Update calls.
    for (const Case& c : cases) {
        Bytes ciphertext = crypt(kCCEncrypt, c.algorithm, c.options, c.key, c.iv, c.plaintext);
        EXPECT_EQ(hex(ciphertext), normalized(c.ciphertext)) << c.name;
        EXPECT_EQ(crypt(kCCDecrypt, c.algorithm, c.options, c.key, c.iv, ciphertext), c.plaintext) << c.name;
        // the same in pieces that split blocks
        EXPECT_EQ(hex(crypt(kCCEncrypt, c.algorithm, c.options, c.key, c.iv, c.plaintext, 5)),
                  normalized(c.ciphertext))
            << c.name;
        EXPECT_EQ(crypt(kCCDecrypt, c.algorithm, c.options, c.key, c.iv, ciphertext, 3), c.plaintext) << c.name;
    }
}

// The padded ciphertext is one block longer than the whole blocks of plaintext: 0 gives 16 bytes,
// 15 gives 16, 16 gives 32 and 17 gives 32. A length that already fills its blocks therefore gets
// a whole extra block.
TEST(CommonCryptor, PaddingFillsTheLastBlockOrAddsOne) {
    const Bytes key = bytes("2b7e151628aed2a6abf7158809cf4f3c");
    for (size_t length : {0, 1, 15, 16, 17, 64}) {
        Bytes plaintext(kAESPlaintext.begin(), kAESPlaintext.begin() + length);
        Bytes ciphertext = crypt(kCCEncrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, key, kAESVector, plaintext);
        EXPECT_EQ(ciphertext.size(), (length / 16 + 1) * 16) << length;
        // the padding bytes, seen by deciphering without removing them
        Bytes raw = crypt(kCCDecrypt, kCCAlgorithmAES, 0, key, kAESVector, ciphertext);
        const uint8_t pad = static_cast<uint8_t>(16 - length % 16);
        EXPECT_EQ(Bytes(raw.begin() + length, raw.end()), Bytes(pad, pad)) << length;
        // the prefix of a padded CBC ciphertext is the unpadded one
        EXPECT_TRUE(std::equal(ciphertext.begin(), ciphertext.begin() + length / 16 * 16,
                               crypt(kCCEncrypt, kCCAlgorithmAES, 0, key, kAESVector, kAESPlaintext).begin()));
        // Pieces of 1, 7, 16 and 1000 bytes make the last block arrive alone, mid-piece or in a
        // single call, and the same padding must be stripped each time.
        for (size_t piece : {1, 7, 16, 1000}) {
            EXPECT_EQ(crypt(kCCDecrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, key, kAESVector, ciphertext, piece),
                      plaintext)
                << length << " in pieces of " << piece;
        }
    }
}

// The 80-byte ciphertext is the 64-byte plaintext plus one block of pure padding. It is fed as 32,
// 8 and 40 bytes to show that a padding decryptor keeps the latest complete block until another
// follows or Final is called.
TEST(CommonCryptor, DecipheringHoldsBackTheLastBlockUntilFinal) {
    const Bytes key = bytes("2b7e151628aed2a6abf7158809cf4f3c");
    Bytes ciphertext = crypt(kCCEncrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, key, kAESVector, kAESPlaintext);
    ASSERT_EQ(ciphertext.size(), 80u);
    Cryptor c = create(kCCDecrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, key, kAESVector);
    uint8_t out[96];
    size_t moved = 0;
    // Of 32 fresh bytes only 16 are forecast, because the second block could be the padded last
    // one.
    EXPECT_EQ(CCCryptorGetOutputLength(c.get(), 32, false), 16u);
    ASSERT_EQ(CCCryptorUpdate(c.get(), ciphertext.data(), 32, out, sizeof out, &moved), kCCSuccess);
    EXPECT_EQ(moved, 16u);  // the second block is held back
    ASSERT_EQ(CCCryptorUpdate(c.get(), ciphertext.data() + 32, 8, out + 16, sizeof out - 16, &moved), kCCSuccess);
    EXPECT_EQ(moved, 16u);  // no longer the last: out it goes; the 8 bytes wait
    // The 8 waiting bytes plus 40 new ones make three blocks; two go out and the third is held,
    // giving 32.
    ASSERT_EQ(CCCryptorUpdate(c.get(), ciphertext.data() + 40, 40, out + 32, sizeof out - 32, &moved), kCCSuccess);
    EXPECT_EQ(moved, 32u);
    // Final is forecast to need one block, the held one, even though after stripping it writes
    // nothing here.
    EXPECT_EQ(CCCryptorGetOutputLength(c.get(), 0, true), 16u);
    ASSERT_EQ(CCCryptorFinal(c.get(), out + 64, sizeof out - 64, &moved), kCCSuccess);
    EXPECT_EQ(moved, 0u);  // the last block was all padding
    EXPECT_EQ(Bytes(out, out + 64), kAESPlaintext);
}

// Encrypting with padding writes only whole blocks. Here 10 bytes stay buffered, and the finishing
// forecast for them is one padded block of 16.
TEST(CommonCryptor, EncipheringKeepsPartialBlocksForTheNextCall) {
    const Bytes key = bytes("2b7e151628aed2a6abf7158809cf4f3c");
    Cryptor c = create(kCCEncrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, key, kAESVector);
    uint8_t out[64];
    size_t moved = 0;
    EXPECT_EQ(CCCryptorGetOutputLength(c.get(), 10, false), 0u);
    EXPECT_EQ(CCCryptorGetOutputLength(c.get(), 10, true), 16u);
    ASSERT_EQ(CCCryptorUpdate(c.get(), kAESPlaintext.data(), 10, out, sizeof out, &moved), kCCSuccess);
    EXPECT_EQ(moved, 0u);
    // The 10 buffered bytes plus 30 more make 40. That is two whole blocks, 32 bytes, now, or 48
    // if this were the last call and padding filled the third block.
    EXPECT_EQ(CCCryptorGetOutputLength(c.get(), 30, false), 32u);
    EXPECT_EQ(CCCryptorGetOutputLength(c.get(), 30, true), 48u);
    ASSERT_EQ(CCCryptorUpdate(c.get(), kAESPlaintext.data() + 10, 30, out, sizeof out, &moved), kCCSuccess);
    EXPECT_EQ(moved, 32u);
    // These two blocks equal the first two of the CBC-AES128 known answer, since padding only
    // changes the final block.
    EXPECT_EQ(hex(out, 32), normalized("7649abac8119b246cee98e9b12e9197d 5086cb9b507219ee95db113a917678b2"));
}

TEST(CommonCryptor, FailuresReportTheirStatus) {
    const Bytes key = bytes("2b7e151628aed2a6abf7158809cf4f3c");
    // "secret" is 6 bytes, so the padded ciphertext is a single 16-byte block.
    Bytes ciphertext = crypt(kCCEncrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, key, kAESVector, text("secret"));
    Bytes out;

    // a wrong key leaves padding that does not check
    Bytes wrongKey = key;
    // Flipping the lowest bit of the first key byte is enough. The error surfaces once
    // cryptInPieces reaches Final, because Update holds the only block back.
    wrongKey[0] ^= 1;
    Cryptor wrong = create(kCCDecrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, wrongKey, kAESVector);
    EXPECT_EQ(cryptInPieces(wrong.get(), ciphertext, 100, out), kCCDecodeError);

    // a ciphertext that is not whole blocks, with and without padding; an empty one has no padding at all
    Cryptor cut = create(kCCDecrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, key, kAESVector);
    // Dropping one byte leaves 15, which cannot be whole 16-byte blocks. Without padding, the 6
    // bytes of "secret" likewise cannot be completed to a block.
    EXPECT_EQ(cryptInPieces(cut.get(), Bytes(ciphertext.begin(), ciphertext.end() - 1), 100, out), kCCAlignmentError);
    Cryptor unpadded = create(kCCEncrypt, kCCAlgorithmAES, 0, key, kAESVector);
    EXPECT_EQ(cryptInPieces(unpadded.get(), text("secret"), 100, out), kCCAlignmentError);
    Cryptor empty = create(kCCDecrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, key, kAESVector);
    EXPECT_EQ(cryptInPieces(empty.get(), {}, 100, out), kCCDecodeError);

    // too little room changes nothing: the same call then succeeds with enough
    Cryptor small = create(kCCDecrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, key, kAESVector);
    uint8_t buffer[16];
    size_t moved = 0;
    // A zero-byte output buffer is enough for Update here, because decryption holds back the only
    // block and writes nothing.
    ASSERT_EQ(CCCryptorUpdate(small.get(), ciphertext.data(), ciphertext.size(), buffer, 0, &moved), kCCSuccess);
    // Final with 3 bytes of room fails but reports in moved the 6 bytes it needs. The held block
    // survives, as the next Final with 16 bytes shows.
    EXPECT_EQ(CCCryptorFinal(small.get(), buffer, 3, &moved), kCCBufferTooSmall);
    EXPECT_EQ(moved, 6u);
    ASSERT_EQ(CCCryptorFinal(small.get(), buffer, sizeof buffer, &moved), kCCSuccess);
    EXPECT_EQ(Bytes(buffer, buffer + moved), text("secret"));
    Cryptor smallUpdate = create(kCCEncrypt, kCCAlgorithmAES, 0, key, kAESVector);
    // Without padding nothing is held back, so 32 bytes of input need 32 bytes of room. The
    // 16-byte buffer fails, and moved reports 32.
    EXPECT_EQ(CCCryptorUpdate(smallUpdate.get(), kAESPlaintext.data(), 32, buffer, sizeof buffer, &moved),
              kCCBufferTooSmall);
    EXPECT_EQ(moved, 32u);

    // creation refuses what it cannot do
    CCCryptorRef ref = nullptr;
    // RC4 is refused as unimplemented. An unknown operation 7, algorithm 42, option bit 0x100 or a
    // null key pointer are parameter errors instead.
    EXPECT_EQ(CCCryptorCreate(kCCEncrypt, kCCAlgorithmRC4, 0, key.data(), 16, nullptr, &ref), kCCUnimplemented);
    EXPECT_EQ(CCCryptorCreate(7, kCCAlgorithmAES, 0, key.data(), 16, nullptr, &ref), kCCParamError);
    EXPECT_EQ(CCCryptorCreate(kCCEncrypt, 42, 0, key.data(), 16, nullptr, &ref), kCCParamError);
    EXPECT_EQ(CCCryptorCreate(kCCEncrypt, kCCAlgorithmAES, 0x100, key.data(), 16, nullptr, &ref), kCCParamError);
    EXPECT_EQ(CCCryptorCreate(kCCEncrypt, kCCAlgorithmAES, 0, nullptr, 16, nullptr, &ref), kCCParamError);
    // Each refused creation leaves ref at nullptr, so nothing needs releasing.
    EXPECT_EQ(ref, nullptr);
}

TEST(CommonCryptor, EachFamilyTakesTheKeyLengthsOfItsCipher) {
    struct Family {
        CCAlgorithm algorithm;
        size_t blockSize;
        std::vector<size_t> accepted, refused;
    };
    // Each family gives its block size, the key lengths it must accept and those it must refuse;
    // for AES, 16, 24 and 32 work while 15, 20 and 33 do not.
    const Family families[] = {
        {kCCAlgorithmAES, 16, {16, 24, 32}, {0, 15, 20, 33}},
        {kCCAlgorithmDES, 8, {8}, {7, 9, 16}},
        {kCCAlgorithm3DES, 8, {24}, {8, 16, 23}},
        {kCCAlgorithmCAST, 8, {5, 10, 16}, {4, 17}},
        {kCCAlgorithmRC2, 8, {1, 64, 128}, {0, 129}},
        {kCCAlgorithmBlowfish, 8, {8, 30, 56}, {7, 57}},
    };
    // 100 bytes is not a block multiple for either block size, so padding fills the partial block.
    Bytes plaintext(100);
    for (size_t i = 0; i < plaintext.size(); ++i) plaintext[i] = static_cast<uint8_t>(i);
    for (const Family& f : families) {
        Bytes iv(f.blockSize, 0x5a);
        for (size_t length : f.accepted) {
            Bytes key(length);
            ASSERT_EQ(CCRandomGenerateBytes(key.data(), key.size()), kCCSuccess);
            // Keys are random; encryption goes in pieces of 33 and decryption in pieces of 17,
            // both splitting blocks.
            Bytes ciphertext = crypt(kCCEncrypt, f.algorithm, kCCOptionPKCS7Padding, key, iv, plaintext, 33);
            // 100 / 16 * 16 + 16 is 112 for AES; 100 / 8 * 8 + 8 is 104 for the 8-byte ciphers.
            EXPECT_EQ(ciphertext.size(), 100 / f.blockSize * f.blockSize + f.blockSize);
            // The first 100 bytes must differ from the plaintext, so encryption did change the
            // data.
            EXPECT_NE(Bytes(ciphertext.begin(), ciphertext.begin() + 100), plaintext);
            EXPECT_EQ(crypt(kCCDecrypt, f.algorithm, kCCOptionPKCS7Padding, key, iv, ciphertext, 17), plaintext)
                << "algorithm " << f.algorithm << " key " << length;
        }
        for (size_t length : f.refused) {
            // The buffer is one byte longer than the length passed, so even length 0 hands over a
            // non-null pointer and the refusal comes from the length alone, not the null-key
            // check.
            Bytes key(length + 1, 1);
            CCCryptorRef ref = nullptr;
            EXPECT_EQ(CCCryptorCreate(kCCEncrypt, f.algorithm, 0, key.data(), length, iv.data(), &ref), kCCParamError)
                << "algorithm " << f.algorithm << " key " << length;
        }
    }
}

TEST(CommonCryptor, AMissingVectorIsZerosAndAFinishedCryptorStartsAgain) {
    const Bytes key = bytes("2b7e151628aed2a6abf7158809cf4f3c");
    Bytes zeros(16, 0);
    // The empty vector reaches CCCryptorCreate as a null pointer and must give the same ciphertext
    // as sixteen explicit zero bytes.
    EXPECT_EQ(crypt(kCCEncrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, key, {}, kAESPlaintext),
              crypt(kCCEncrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, key, zeros, kAESPlaintext));
    Cryptor c = create(kCCEncrypt, kCCAlgorithmAES, kCCOptionPKCS7Padding, key, kAESVector);
    Bytes first, second;
    // Encrypting the same plaintext twice with one cryptor gives the same ciphertext. Final
    // therefore returns the cryptor to its initial vector rather than chaining from the last
    // block.
    ASSERT_EQ(cryptInPieces(c.get(), kAESPlaintext, 16, first), kCCSuccess);
    ASSERT_EQ(cryptInPieces(c.get(), kAESPlaintext, 16, second), kCCSuccess);
    EXPECT_EQ(first, second);
}

// Two 1000-byte draws must differ and not be all zeros. Zero length with a null buffer succeeds,
// while a null buffer for one byte is a parameter error.
TEST(CommonRandom, FillsBuffersWithFreshBytes) {
    Bytes a(1000), b(1000);
    ASSERT_EQ(CCRandomGenerateBytes(a.data(), a.size()), kCCSuccess);
    ASSERT_EQ(CCRandomGenerateBytes(b.data(), b.size()), kCCSuccess);
    EXPECT_NE(a, b);
    EXPECT_NE(a, Bytes(1000, 0));
    EXPECT_EQ(CCRandomGenerateBytes(nullptr, 0), kCCSuccess);
    EXPECT_EQ(CCRandomGenerateBytes(nullptr, 1), kCCParamError);
}
