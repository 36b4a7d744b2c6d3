/*
 * Tests KEncryptionSymmetricCryptor through two helpers: one builds a cryptor with its operation,
 * algorithm, key and vector options set, and one crypts data into a buffer sized by the cryptor's
 * own expectedOutputDataLengthForInputData. A table of algorithm families gives each block size
 * and the key lengths that should be accepted or refused. Several tests loop over that table to
 * check round trips, padded lengths, length messages and random key and vector sizes. Other tests
 * cover when options are checked, streams that must be open, piece-by-piece crypting matching a
 * whole crypt, failures as NSError codes, files, strings and a masked description.
 */
#include <gmock/gmock.h>

#include "Kestrel/Encryption/Cryptor/KEncryptionSymmetricCryptor.h"
#include "Platform/CommonCrypto/CommonCryptor.h"
#include "tests/Kestrel/Encryption/EncryptionTestSupport.h"

using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using namespace crypto_test;

namespace {

// init runs before any option is set. Nothing is checked here: an unknown algorithm throws from
// setValueForOption, while a missing or wrongly sized key only throws when crypting.
Ref<KEncryptionSymmetricCryptor> cryptor(const Ref<NSString>& operation, const Ref<NSString>& algorithm,
                                         const Ref<NSData>& key, const Ref<NSData>& vector) {
    auto c = make<KEncryptionSymmetricCryptor>();
    c->init();
    c->setValueForOption(operation, KEncryptionCryptorOperationOption);
    c->setValueForOption(algorithm, KEncryptionSymmetricCryptorAlgorithmOption);
    c->setValueForOption(key, KEncryptionSymmetricCryptorKeyOption);
    c->setValueForOption(vector, KEncryptionSymmetricCryptorInitializationVectorOption);
    return c;
}

// Crypts data into data; nil with the error on failure.
Ref<NSData> crypt(const Ref<KEncryptionSymmetricCryptor>& c, const Ref<NSData>& input,
                  Ref<NSError>* error = nullptr) {
    // The cryptor sizes the buffer, so it has room for the padding block, e.g. 100 DES bytes get
    // 108. The tests expect the result to be shorter (104), so cryptInputDataToOutputData has to
    // trim the buffer to the bytes it wrote. On failure this returns nullptr, not the half-filled
    // buffer, and sets *error when error is given.
    auto output = NSMutableData::dataWithLength(c->expectedOutputDataLengthForInputData(input));
    return c->cryptInputDataToOutputData(input, output, error) ? output : nullptr;
}

// Byte i is seed + 13 * i, cut to 8 bits, so seed 7 gives 7, 20, 33, and so on. A length of 0
// gives empty data. Different seeds give different keys of the same length.
Ref<NSData> bytesOf(size_t length, uint8_t seed = 1) {
    auto data = NSMutableData::dataWithLength(length);
    for (size_t i = 0; i < length; ++i) data->mutableBytes()[i] = static_cast<uint8_t>(seed + i * 13);
    return data;
}

// algorithm is a reference to a global constant. blockSize is both the vector length and the
// padding unit. accepted lengths must crypt and refused ones must throw. In every row the last
// accepted length is the largest, which is what randomKey is checked against.
struct Family {
    const Ref<NSString>& algorithm;
    unsigned blockSize;
    std::vector<size_t> accepted, refused;
};

// A function-local static is built on the first call, during a test, so the algorithm constants it
// refers to are already initialized.
const std::vector<Family>& families() {
    static const std::vector<Family> all = {
        {KEncryptionSymmetricCryptorAlgorithmAES128, 16, {16, 24, 32}, {8, 20, 33}},
        {KEncryptionSymmetricCryptorAlgorithmDES, 8, {8}, {7, 16}},
        {KEncryptionSymmetricCryptorAlgorithm3DES, 8, {24}, {16, 32}},
        {KEncryptionSymmetricCryptorAlgorithmCAST, 8, {5, 16}, {4, 17}},
        {KEncryptionSymmetricCryptorAlgorithmRC2, 8, {1, 128}, {129}},
        {KEncryptionSymmetricCryptorAlgorithmBlowfish, 8, {8, 55, 56}, {7, 57}},
    };
    return all;
}

// A fixed 16-byte AES key and a 16-byte vector, each given as 32 hex digits.
const Ref<NSData> kAESKey = dataOf(bytes("2b3f4c92420bce57e3989dce43c2c7c5"));
const Ref<NSData> kAESVector = dataOf(bytes("000102030405060708090a0b0c0d0e0f"));

// The TemporaryFolderTest fixture provides write, url and path for the file tests.
class KEncryptionSymmetricCryptorTest : public TemporaryFolderTest {};

}  // namespace

// One block of input becomes two blocks of output, because a whole padding block is added when the
// input length is already a multiple of 16.
TEST_F(KEncryptionSymmetricCryptorTest, SixteenBytesBecomeTwoBlocksAndComeBack) {
    auto plaintext = dataOf(bytes("6bc1bee22e409f96e93d7e117393172a"));
    auto encrypt = cryptor(KEncryptionCryptorOperationEncrypt, KEncryptionSymmetricCryptorAlgorithmAES128,
                           kAESKey, kAESVector);
    // Progress is 0 before anything has been crypted.
    EXPECT_EQ(encrypt->progress(), 0.0f);
    Ref<NSData> ciphertext = crypt(encrypt, plaintext);
    ASSERT_NE(ciphertext, nullptr);
    EXPECT_EQ(ciphertext->length(), 32u);
    // NIST SP 800-38A, CBC-AES128, first block; the second is the padding block
    EXPECT_EQ(hex(ciphertext->subdataWithRange(NSMakeRange(0, 16))->vector()),
              "7649abac8119b246cee98e9b12e9197d");
    EXPECT_EQ(encrypt->progress(), 1.0f);  // more bytes out than in, still at most 1

    auto decrypt = cryptor(KEncryptionCryptorOperationDecrypt, KEncryptionSymmetricCryptorAlgorithmAES128,
                           kAESKey, kAESVector);
    EXPECT_TRUE(crypt(decrypt, ciphertext)->isEqual(plaintext));
    // For decryption only the range is checked, not an exact value.
    EXPECT_GT(decrypt->progress(), 0.0f);
    EXPECT_LE(decrypt->progress(), 1.0f);
}

// Every algorithm and every accepted key length is run on empty, 1, 100 and 3000 bytes, and each
// must decrypt back to the plaintext.
TEST_F(KEncryptionSymmetricCryptorTest, EveryAlgorithmAndKeySizeRoundTrips) {
    for (const Family& f : families()) {
        for (size_t keyLength : f.accepted) {
            SCOPED_TRACE(f.algorithm->utf8() + " key " + std::to_string(keyLength));
            auto key = bytesOf(keyLength, 7);
            // The vector length always equals the family's block size.
            auto vector = bytesOf(f.blockSize, 3);
            for (size_t length : {0, 1, 100, 3000}) {
                auto plaintext = bytesOf(length);
                auto encrypt = cryptor(KEncryptionCryptorOperationEncrypt, f.algorithm, key, vector);
                Ref<NSData> ciphertext = crypt(encrypt, plaintext);
                ASSERT_NE(ciphertext, nullptr);
                // The length is rounded down to whole blocks, then one block is added. With 8-byte
                // blocks, 100 becomes 96 + 8 = 104 and 0 becomes 8. With AES, 3000 becomes 2992 +
                // 16 = 3008.
                EXPECT_EQ(ciphertext->length(), length / f.blockSize * f.blockSize + f.blockSize);
                auto decrypt = cryptor(KEncryptionCryptorOperationDecrypt, f.algorithm, key, vector);
                EXPECT_TRUE(crypt(decrypt, ciphertext)->isEqual(plaintext));
            }
        }
    }
}

// Key lengths are checked when crypting, not when the key is set. That is why each refused key is
// passed to crypt inside reasonOf.
TEST_F(KEncryptionSymmetricCryptorTest, KeyAndVectorLengthsAreThoseOfTheCipher) {
    for (const Family& f : families()) {
        SCOPED_TRACE(f.algorithm->utf8());
        auto vector = bytesOf(f.blockSize);
        for (size_t keyLength : f.accepted) {
            auto c = cryptor(KEncryptionCryptorOperationEncrypt, f.algorithm, bytesOf(keyLength), vector);
            EXPECT_NE(crypt(c, bytesOf(10)), nullptr) << keyLength;
        }
        for (size_t keyLength : f.refused) {
            auto key = bytesOf(keyLength);
            auto c = cryptor(KEncryptionCryptorOperationEncrypt, f.algorithm, key, vector);
            // Each refused length throws a message that starts "Key should be " and states how
            // many bytes were given.
            std::string reason = reasonOf<NSException>([&] { crypt(c, bytesOf(10)); });
            EXPECT_THAT(reason, StartsWith("Key should be ")) << keyLength;
            EXPECT_THAT(reason, HasSubstr("(" + std::to_string(keyLength) + " bytes given)"));
            EXPECT_THAT(reason, Not(HasSubstr(key->description()->utf8())));  // never the key itself
        }
        auto c =
            cryptor(KEncryptionCryptorOperationEncrypt, f.algorithm, bytesOf(f.accepted.front()), vector);
        // The random vector has the block size. The random key has the largest accepted length.
        // Two random keys are never expected to be equal.
        EXPECT_EQ(c->initializationVectorLength(), f.blockSize);
        EXPECT_EQ(c->randomInitializationVector()->length(), f.blockSize);
        EXPECT_EQ(c->randomKey()->length(), f.accepted.back());
        EXPECT_FALSE(c->randomKey()->isEqual(c->randomKey()));
    }
    auto aes = cryptor(KEncryptionCryptorOperationEncrypt, KEncryptionSymmetricCryptorAlgorithmAES128,
                       bytesOf(20), kAESVector);
    // A set of allowed lengths is listed with commas and "or".
    EXPECT_EQ(reasonOf<NSException>([&] { crypt(aes, bytesOf(1)); }),
              "Key should be 16, 24 or 32 bytes long, (20 bytes given)");
    EXPECT_TRUE(aes->keyLength()->isEqual(nsarray({16, 24, 32})));
    auto cast = cryptor(KEncryptionCryptorOperationEncrypt, KEncryptionSymmetricCryptorAlgorithmCAST,
                        bytesOf(4), bytesOf(8));
    // A range of allowed lengths is given as "5 to 16". The lower bound is checked too: 4 bytes
    // are refused.
    EXPECT_EQ(reasonOf<NSException>([&] { crypt(cast, bytesOf(1)); }),
              "Key should be 5 to 16 bytes long, (4 bytes given)");
    auto shortVector = cryptor(KEncryptionCryptorOperationEncrypt, KEncryptionSymmetricCryptorAlgorithmAES128,
                               kAESKey, bytesOf(8));
    // Unlike the key message, the vector message includes the vector's own description.
    EXPECT_EQ(reasonOf<NSException>([&] { crypt(shortVector, bytesOf(1)); }),
              "Initialization vector: " + bytesOf(8)->description()->utf8() + " should be 16 bytes long, (8 bytes gven)");
}

// Algorithm names and the key's type are checked at set time and throw KInvalidArgumentException.
// A missing key is only found when crypting.
TEST_F(KEncryptionSymmetricCryptorTest, OptionsAreCheckedBeforeCrypting) {
    auto c = make<KEncryptionSymmetricCryptor>();
    c->init();
    EXPECT_THAT(reasonOf<KInvalidArgumentException>([&] {
                    c->setValueForOption(ns("KEncryptionSymmetricCryptorAlgorithmRC4"),
                                         KEncryptionSymmetricCryptorAlgorithmOption);
                }),
                StartsWith("The option KEncryptionSymmetricCryptorAlgorithmOption must be one of "));
    c->setValueForOption(KEncryptionCryptorOperationEncrypt, KEncryptionCryptorOperationOption);
    c->setValueForOption(KEncryptionSymmetricCryptorAlgorithmDES, KEncryptionSymmetricCryptorAlgorithmOption);
    // The output length needs only the algorithm, not the key: input plus one DES block, 100 + 8 =
    // 108.
    EXPECT_EQ(c->expectedOutputDataLengthForInputData(bytesOf(100)), 108u);
    EXPECT_EQ(reasonOf<KInvalidArgumentException>([&] { crypt(c, bytesOf(1)); }),
              "The option KEncryptionSymmetricCryptorKeyOption is required");
    EXPECT_THAT(reasonOf<KInvalidArgumentException>(
                    [&] { c->setValueForOption(ns("not data"), KEncryptionSymmetricCryptorKeyOption); }),
                HasSubstr("must be a NSData"));

    // Stream crypting needs both streams opened first. The input stream is checked before the
    // output stream.
    auto input = NSInputStream::inputStreamWithData(bytesOf(1));
    auto output = NSOutputStream::outputStreamToMemory();
    auto ready = cryptor(KEncryptionCryptorOperationEncrypt, KEncryptionSymmetricCryptorAlgorithmAES128,
                         kAESKey, kAESVector);
    EXPECT_EQ(reasonOf<NSException>([&] { ready->cryptInputStreamToOutputStream(input, output); }),
              "Input stream is not open");
    input->open();
    EXPECT_EQ(reasonOf<NSException>([&] { ready->cryptInputStreamToOutputStream(input, output); }),
              "Output stream is not open");
    output->open();
    EXPECT_TRUE(ready->cryptInputStreamToOutputStream(input, output));
    // One byte of input becomes one padded 16-byte AES block in memory.
    EXPECT_EQ(as<NSData>(output->propertyForKey(NSStreamDataWrittenToMemoryStreamKey))->length(), 16u);

    // The base KEncryptionCryptor leaves expectedOutputDataLengthForInputData abstract, and
    // calling it throws KAbstractMethodException.
    auto abstract = make<KEncryptionCryptor>();
    abstract->init();
    EXPECT_EQ(
        reasonOf<KAbstractMethodException>([&] { abstract->expectedOutputDataLengthForInputData(nullptr); }),
        "Please override [KEncryptionCryptor-expectedOutputDataLengthForInputData:] in KEncryptionCryptor");
}

// Piece-by-piece AES with a 24-byte key must match a single whole crypt, in both directions.
TEST_F(KEncryptionSymmetricCryptorTest, PieceByPieceGivesTheSameBytesAsWhole) {
    auto key = bytesOf(24);
    auto plaintext = bytesOf(1000);
    auto whole = crypt(cryptor(KEncryptionCryptorOperationEncrypt, KEncryptionSymmetricCryptorAlgorithmAES128,
                               key, kAESVector),
                       plaintext);
    // cuts holds the end offset of each piece. The last entry is ignored in favour of the input
    // length, and only the last call passes endCrypt true. For example, {100, 517, 0} on 1000
    // bytes gives the pieces [0,100), [100,517) and [517,1000).
    auto pieces = [&](const Ref<NSString>& operation, const Ref<NSData>& input, std::vector<size_t> cuts) {
        auto c = cryptor(operation, KEncryptionSymmetricCryptorAlgorithmAES128, key, kAESVector);
        auto out = NSMutableData::data();
        size_t at = 0;
        for (size_t i = 0; i < cuts.size(); ++i) {
            // An end below at would make end - at wrap around, so the offsets in cuts must
            // increase.
            size_t end = i + 1 == cuts.size() ? input->length() : cuts[i];
            Ref<NSError> error;
            Ref<NSData> piece = c->cryptOngoingInputDataEndCrypt(
                input->subdataWithRange(NSMakeRange(at, end - at)), i + 1 == cuts.size(), &error);
            EXPECT_NE(piece, nullptr) << (error ? error->description()->utf8() : "");
            // Stops at the first failed piece and returns nil.
            if (!piece) return Ref<NSData>();
            out->appendData(piece);
            if (i == 0) {
                // options changed during a piece-by-piece crypt do not affect it
                c->setValueForOption(KEncryptionSymmetricCryptorAlgorithmDES,
                                     KEncryptionSymmetricCryptorAlgorithmOption);
            }
            at = end;
        }
        return Ref<NSData>(out);
    };
    EXPECT_TRUE(pieces(KEncryptionCryptorOperationEncrypt, plaintext, {100, 517, 0})->isEqual(whole));
    EXPECT_TRUE(pieces(KEncryptionCryptorOperationDecrypt, whole, {7, 800, 0})->isEqual(plaintext));
    // All 1008 ciphertext bytes go in without endCrypt, then an empty final piece ends the crypt.
    // Flushing the last block must therefore work with no new input.
    EXPECT_TRUE(pieces(KEncryptionCryptorOperationDecrypt, whole, {1008, 0})->isEqual(plaintext));
}

// Failures inside the crypt come back as false or nil with an NSError, not as exceptions. Each
// code comes from CommonCrypto.
TEST_F(KEncryptionSymmetricCryptorTest, FailuresComeBackAsErrors) {
    auto ciphertext = crypt(cryptor(KEncryptionCryptorOperationEncrypt,
                                    KEncryptionSymmetricCryptorAlgorithmAES128, kAESKey, kAESVector),
                            bytesOf(40));
    auto wrongKey = bytesOf(16, 99);
    Ref<NSError> error;
    // With a different key, the padding after decryption does not check out, which gives
    // kCCDecodeError.
    EXPECT_EQ(crypt(cryptor(KEncryptionCryptorOperationDecrypt, KEncryptionSymmetricCryptorAlgorithmAES128,
                            wrongKey, kAESVector),
                    ciphertext, &error),
              nullptr);
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->domain()->utf8(), "com.kestrel.KEncryptionCryptor");
    EXPECT_EQ(error->code(), kCCDecodeError);

    auto decrypt = cryptor(KEncryptionCryptorOperationDecrypt, KEncryptionSymmetricCryptorAlgorithmAES128,
                           kAESKey, kAESVector);
    error = nullptr;
    // 40 of the 48 ciphertext bytes are not a multiple of 16, so ending the crypt there gives
    // kCCAlignmentError.
    EXPECT_EQ(decrypt->cryptOngoingInputDataEndCrypt(ciphertext->subdataWithRange(NSMakeRange(0, 40)), true,
                                                     &error),
              nullptr);
    EXPECT_EQ(error->code(), kCCAlignmentError);

    // an output too short for the result is a failure, not a cut result
    auto encrypt = cryptor(KEncryptionCryptorOperationEncrypt, KEncryptionSymmetricCryptorAlgorithmAES128,
                           kAESKey, kAESVector);
    // 40 bytes need a 48-byte buffer. With only 20 bytes the crypt fails with kCCBufferTooSmall
    // and the buffer is left at length 0.
    auto tooShort = NSMutableData::dataWithLength(20);
    error = nullptr;
    EXPECT_FALSE(encrypt->cryptInputDataToOutputData(bytesOf(40), tooShort, &error));
    ASSERT_NE(error, nullptr);
    EXPECT_EQ(error->code(), kCCBufferTooSmall);
    EXPECT_EQ(tooShort->length(), 0u);
}

// Byte i of the file is i * 31, cut to 8 bits. The file is 5000 bytes, which is not a multiple of
// Blowfish's 8-byte block.
TEST_F(KEncryptionSymmetricCryptorTest, FilesAreCryptedIntoFiles) {
    std::string content(5000, 'x');
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31);
    Ref<NSURL> plain = write("plain", content);
    auto encrypt = cryptor(KEncryptionCryptorOperationEncrypt, KEncryptionSymmetricCryptorAlgorithmBlowfish,
                           bytesOf(16), bytesOf(8));
    ASSERT_TRUE(encrypt->cryptInputFileURLToOutputFileURL(plain, url("cipher")));
    // After encrypting a file, progress is exactly 1. After decrypting, it is only checked to be
    // above 0.99.
    EXPECT_EQ(encrypt->progress(), 1.0f);
    auto decrypt = cryptor(KEncryptionCryptorOperationDecrypt, KEncryptionSymmetricCryptorAlgorithmBlowfish,
                           bytesOf(16), bytesOf(8));
    ASSERT_TRUE(decrypt->cryptInputFileURLToOutputFileURL(url("cipher"), url("back")));
    EXPECT_EQ(NSData::dataWithContentsOfFile(ns(path("back")))->view(), content);
    EXPECT_GT(decrypt->progress(), 0.99f);

    Ref<NSError> error;
    // A missing input file and a missing output folder both report ENOENT. An empty input file
    // fails too, but no code is checked for it.
    EXPECT_FALSE(encrypt->cryptInputFileURLToOutputFileURL(url("missing"), url("out"), &error));
    EXPECT_EQ(error->code(), ENOENT);
    error = nullptr;
    EXPECT_FALSE(encrypt->cryptInputFileURLToOutputFileURL(write("empty", ""), url("out"), &error));
    EXPECT_NE(error, nullptr);
    error = nullptr;
    EXPECT_FALSE(encrypt->cryptInputFileURLToOutputFileURL(plain, url("no/such/folder/out"), &error));
    EXPECT_EQ(error->code(), ENOENT);
}

// Ciphertext is arbitrary bytes. ISO Latin-1 turns every byte into one character and back, so it
// round-trips, while UTF-8 decoding fails.
TEST_F(KEncryptionSymmetricCryptorTest, StringsRoundTripInAnEncodingThatTakesAnyBytes) {
    auto key = bytesOf(32);
    auto text = ns("Grüße aus Köln");
    auto encrypt = cryptor(KEncryptionCryptorOperationEncrypt, KEncryptionSymmetricCryptorAlgorithmAES128,
                           key, kAESVector);
    // ciphertext is not UTF-8 text: a failure, and the output is left as it was
    auto output = NSMutableString::stringWithUTF8String("kept");
    Ref<NSError> error;
    // The failed UTF-8 crypt must leave the output string as it was.
    EXPECT_FALSE(
        encrypt->cryptInputStringToOutputStringUsingEncdoing(text, output, NSUTF8StringEncoding, &error));
    EXPECT_NE(error, nullptr);
    EXPECT_EQ(output->utf8(), "kept");

    auto ciphertext = NSMutableString::string();
    ASSERT_TRUE(
        encrypt->cryptInputStringToOutputStringUsingEncdoing(text, ciphertext, NSISOLatin1StringEncoding));
    auto decrypt = cryptor(KEncryptionCryptorOperationDecrypt, KEncryptionSymmetricCryptorAlgorithmAES128,
                           key, kAESVector);
    auto back = NSMutableString::string();
    ASSERT_TRUE(
        decrypt->cryptInputStringToOutputStringUsingEncdoing(ciphertext, back, NSISOLatin1StringEncoding));
    EXPECT_TRUE(back->isEqualToString(text));
}

// The description names the algorithm and shows "<masked>". The leading hex of the key and of the
// vector must not appear in it.
TEST_F(KEncryptionSymmetricCryptorTest, TheDescriptionMasksKeyAndVector) {
    auto key = dataOf(bytes("00112233445566778899aabbccddeeff"));
    auto vector = dataOf(bytes("ffeeddccbbaa99887766554433221100"));
    auto c =
        cryptor(KEncryptionCryptorOperationEncrypt, KEncryptionSymmetricCryptorAlgorithmAES128, key, vector);
    std::string description = c->description()->utf8();
    EXPECT_THAT(description, HasSubstr("KEncryptionSymmetricCryptorAlgorithmAES128"));
    EXPECT_THAT(description, HasSubstr("<masked>"));
    EXPECT_THAT(description, Not(HasSubstr("00112233")));
    EXPECT_THAT(description, Not(HasSubstr("ffeeddcc")));
}
