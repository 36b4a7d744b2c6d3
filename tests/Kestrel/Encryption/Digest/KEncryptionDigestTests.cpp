/*
 * Tests the KEncryptionDigest classes against a table that gives each class's digest length and
 * the expected lowercase hex digests of "abc" and of empty input. The tests check that the static
 * class-level helpers, the instance methods and file reads in any chunk size give the same bytes.
 * They also check that strings are digested as their UTF-8 bytes, that misuse throws clear
 * exceptions, and that the classes can be found by name.
 */
#include <gmock/gmock.h>

#include "Kestrel/Encryption/Digest/KEncryptionMD2Digest.h"
#include "Kestrel/Encryption/Digest/KEncryptionMD4Digest.h"
#include "Kestrel/Encryption/Digest/KEncryptionMD5Digest.h"
#include "Kestrel/Encryption/Digest/KEncryptionSHA1Digest.h"
#include "Kestrel/Encryption/Digest/KEncryptionSHA224Digest.h"
#include "Kestrel/Encryption/Digest/KEncryptionSHA256Digest.h"
#include "Kestrel/Encryption/Digest/KEncryptionSHA384Digest.h"
#include "Kestrel/Encryption/Digest/KEncryptionSHA512Digest.h"
#include "tests/Kestrel/Encryption/EncryptionTestSupport.h"

using ::testing::HasSubstr;

namespace {

// length is the digest size in bytes. The two strings are the expected lowercase hex digests.
struct DigestClass {
    Class cls;
    int length;
    const char* digestOfABC;
    const char* digestOfNothing;
};

// A function-local static, so each classObject call runs on first use rather than at program
// start.
const std::vector<DigestClass>& digestClasses() {
    static const std::vector<DigestClass> all = {
        {KEncryptionMD2Digest::classObject(), 16, "da853b0d3f88d99b30283a69e6ded6bb",
         "8350e5a3e24c153df2275c9f80692773"},
        {KEncryptionMD4Digest::classObject(), 16, "a448017aaf21d8525fc10ae87aa6729d",
         "31d6cfe0d16ae931b73c59d7e0c089c0"},
        {KEncryptionMD5Digest::classObject(), 16, "900150983cd24fb0d6963f7d28e17f72",
         "d41d8cd98f00b204e9800998ecf8427e"},
        {KEncryptionSHA1Digest::classObject(), 20, "a9993e364706816aba3e25717850c26c9cd0d89d",
         "da39a3ee5e6b4b0d3255bfef95601890afd80709"},
        {KEncryptionSHA224Digest::classObject(), 28,
         "23097d223405d8228642a477bda255b32aadbce4bda0b3f7e36c9da7",
         "d14a028c2a3a2bc9476102bb288234c415a2b01f828ea62ac5b3e42f"},
        {KEncryptionSHA256Digest::classObject(), 32,
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {KEncryptionSHA384Digest::classObject(), 48,
         "cb00753f45a35e8bb5a03d699ac65007272c32ab0eded1631a8b605a43ff5bed8086072ba1e7cc2358baeca134c825a7",
         "38b060a751ac96384cd9327eb1b1e36a21fdb71114be07434c0cc7bf63f6e1da274edebfe76f65fbd51ad2f14898b95b"},
        {KEncryptionSHA512Digest::classObject(), 64,
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd"
         "454d4423643ce80e2a9ac94fa54ca49f",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f"
         "63b931bd47417a81a538327af927da3e"},
    };
    return all;
}

class KEncryptionDigestTest : public TemporaryFolderTest {};

}  // namespace

TEST_F(KEncryptionDigestTest, DataStringAndFileGiveTheSameDigestForEveryAlgorithm) {
    std::string content;
    // Byte i is 7 * i, cut to 8 bits, over 10000 bytes.
    for (int i = 0; i < 10000; ++i) content += static_cast<char>(i * 7);
    Ref<NSURL> file = write("content", content);
    Ref<NSURL> empty = write("empty", "");
    for (const DigestClass& d : digestClasses()) {
        SCOPED_TRACE(d.cls->name());
        EXPECT_EQ(KEncryptionDigest::hexDigestStringForUTF8EncodedStringDigestClass(ns("abc"), d.cls)->utf8(),
                  d.digestOfABC);
        // nil data and an empty file both give the digest of empty input.
        EXPECT_EQ(KEncryptionDigest::hexDigestStringForDataDigestClass(nullptr, d.cls)->utf8(),
                  d.digestOfNothing);
        EXPECT_EQ(KEncryptionDigest::hexDigestStringForFileDigestClass(empty, d.cls)->utf8(),
                  d.digestOfNothing);

        Ref<NSData> ofData = KEncryptionDigest::digestForDataDigestClass(dataOf(content), d.cls);
        EXPECT_EQ(ofData->length(), static_cast<NSUInteger>(d.length));
        EXPECT_TRUE(KEncryptionDigest::digestForFileDigestClass(file, d.cls)->isEqual(ofData));
        auto digest = KEncryptionDigest::newDigestWithClass(d.cls);
        // The default chunk size is 4096. A chunk size of 1 and one of 333, which leaves a last
        // partial chunk of 10 bytes (10000 = 30 * 333 + 10), must give the same digest as hashing
        // all the data at once.
        EXPECT_EQ(digest->fileReadDataChunkSize(), 4096);
        digest->setFileReadDataChunkSize(1);  // byte by byte
        EXPECT_TRUE(digest->digestForFile(file)->isEqual(ofData));
        digest->setFileReadDataChunkSize(333);
        EXPECT_TRUE(digest->digestForFile(file)->isEqual(ofData));
        // The hex form is the raw digest written as hex, as crypto_test::hex writes it.
        EXPECT_EQ(digest->hexDigestStringForFile(file)->utf8(), crypto_test::hex(ofData->vector()));
    }
}

// Non-ASCII text is hashed as its UTF-8 bytes. The hex string is twice the digest length (16 bytes
// give 32 characters, 64 give 128) and is lowercase.
TEST_F(KEncryptionDigestTest, StringsDigestAllTheirUTF8Bytes) {
    auto text = ns("Grüße, 世界");
    EXPECT_TRUE(
        KEncryptionDigest::digestForUTF8EncodedStringDigestClass(text, KEncryptionSHA1Digest::classObject())
            ->isEqual(KEncryptionDigest::digestForDataDigestClass(dataOf(text->utf8()),
                                                                  KEncryptionSHA1Digest::classObject())));
    auto md5 = KEncryptionDigest::hexDigestStringForUTF8EncodedStringDigestClass(
        text, KEncryptionMD5Digest::classObject());
    auto sha512 = KEncryptionDigest::hexDigestStringForUTF8EncodedStringDigestClass(
        text, KEncryptionSHA512Digest::classObject());
    EXPECT_EQ(md5->length(), 32u);
    EXPECT_EQ(sha512->length(), 128u);
    EXPECT_EQ(md5->lowercaseString()->utf8(), md5->utf8());
}

TEST_F(KEncryptionDigestTest, MisuseFailsClearly) {
    // newDigestWithClass refuses any class that is not a subclass of KEncryptionDigest.
    EXPECT_EQ(reasonOf<NSException>([] { KEncryptionDigest::newDigestWithClass(NSObject::classObject()); }),
              "NSObject is not a subclass of KEncryptionDigest");
    auto abstract = make<KEncryptionDigest>();
    abstract->init();
    // The message names digestLength, not digestForData: digestForData asks the abstract
    // digestLength first.
    EXPECT_EQ(reasonOf<KAbstractMethodException>([&] { abstract->digestForData(NSData::data()); }),
              "Please override [KEncryptionDigest-digestLength] in KEncryptionDigest");
    auto digest = KEncryptionDigest::newDigestWithClass(KEncryptionSHA256Digest::classObject());
    // A chunk size of 0 is refused.
    EXPECT_THAT(reasonOf<KInvalidArgumentException>([&] { digest->setFileReadDataChunkSize(0); }),
                HasSubstr("The argument size"));
    // A file that cannot be read throws, rather than returning nil. A missing file fails the
    // didSucceed check, and a non-file URL fails the readStream check.
    EXPECT_EQ(reasonOf<NSException>([&] { digest->digestForFile(url("missing")); }),
              "Invalid parameter not satisfying: didSucceed");
    EXPECT_EQ(reasonOf<NSException>([&] { digest->digestForFile(NSURL::URLWithString(ns("http://host/f"))); }),
              "Invalid parameter not satisfying: readStream");
}

// The test program registers the module's classes at start.
TEST(KEncryption, ClassesAreFoundByName) {
    // Each class is looked up by its name string.
    for (const char* name :
         {"KEncryptionMD5Digest", "KEncryptionSHA512Digest", "KEncryptionHMAC", "KEncryptionSymmetricCryptor",
          "KEncryptionPBKDF2KeyDerivation", "KEncryptionEncryptedFileReader"}) {
        EXPECT_NE(NSClassFromString(name), nullptr) << name;
    }
    // a digest class named in configuration
    auto digest = KEncryptionDigest::newDigestWithClass(NSClassFromString("KEncryptionSHA1Digest"));
    // This matches the SHA1 row's digest of "abc" in the table.
    EXPECT_EQ(digest->hexDigestStringForUTF8EncodedString(ns("abc"))->utf8(),
              "a9993e364706816aba3e25717850c26c9cd0d89d");
}
