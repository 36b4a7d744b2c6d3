/*
 * Tests KEncryptionEncryptedFileReader on real encrypted files. Minizip writes a zip archive
 * holding a manifest.json with the PBKDF2 salt, key length, rounds and AES-CBC initialization
 * vector, plus a "file" entry enciphered independently with nettle. Each test makes a reader for a
 * URL, passphrase, format and options, then calls data, which either returns the deciphered bytes
 * or fills an NSError. The tests fix that a successful result is kept while a failure is retried.
 * They also fix that each malformed archive or manifest becomes an error with its own code, and
 * that rounds and entry lengths are limited by settable maximums.
 */
#include <gmock/gmock.h>
#include <nettle/aes.h>
#include <nettle/cbc.h>
#include <nettle/pbkdf2.h>
#include <zip.h>

#include <filesystem>

#include "Kestrel/Encryption/EncryptedFile/KEncryptionEncryptedFileReader.h"
#include "Platform/CommonCrypto/CommonCryptor.h"
#include "tests/Kestrel/Encryption/EncryptionTestSupport.h"

using ::testing::HasSubstr;
using namespace crypto_test;

namespace {

// What an encrypted file is made of.
struct Spec {
    // The plaintext is 49 bytes. Salt and vector are hex text, as the manifest stores them, and
    // the defaults give AES-128 with 1000 PBKDF2 rounds.
    std::string plaintext = "The content, longer than one block of the cipher.";
    std::string passphrase = "correct horse";
    int keyLength = 16;
    uint32_t iterations = 1000;
    std::string salt = "a0a1a2a3a4a5a6a7";
    std::string vector = "000102030405060708090a0b0c0d0e0f";
};

// The content enciphered by nettle directly: PBKDF2-HMAC-SHA1, then AES-CBC with PKCS#7 padding.
std::string encipher(const Spec& spec) {
    std::vector<uint8_t> salt = bytes(spec.salt), iv = bytes(spec.vector);
    // The key length in bytes chooses AES-128, AES-192 or AES-256 below.
    std::vector<uint8_t> key(static_cast<size_t>(spec.keyLength));
    pbkdf2_hmac_sha1(spec.passphrase.size(), reinterpret_cast<const uint8_t*>(spec.passphrase.data()),
                     static_cast<unsigned>(spec.iterations), salt.size(), salt.data(), key.size(),
                     key.data());
    std::vector<uint8_t> data(spec.plaintext.begin(), spec.plaintext.end());
    // PKCS#7 always adds at least one byte: 49 bytes get 15 bytes of value 15 to reach 64, and a
    // length already a multiple of 16 gets a whole block of sixteen 16s.
    size_t pad = 16 - data.size() % 16;
    data.insert(data.end(), pad, static_cast<uint8_t>(pad));
    std::vector<uint8_t> out(data.size());
    // Any length other than 16 or 24 falls through to AES-256.
    if (spec.keyLength == 16) {
        aes128_ctx ctx;
        aes128_set_encrypt_key(&ctx, key.data());
        cbc_aes128_encrypt(&ctx, iv.data(), data.size(), out.data(), data.data());
    } else if (spec.keyLength == 24) {
        aes192_ctx ctx;
        aes192_set_encrypt_key(&ctx, key.data());
        cbc_aes192_encrypt(&ctx, iv.data(), data.size(), out.data(), data.data());
    } else {
        aes256_ctx ctx;
        aes256_set_encrypt_key(&ctx, key.data());
        cbc_aes256_encrypt(&ctx, iv.data(), data.size(), out.data(), data.data());
    }
    return {out.begin(), out.end()};
}

// Builds the manifest by concatenation, so values land in it verbatim. Tests that replace
// substrings depend on this exact spacing, such as "key_length": 16.
std::string manifest(const Spec& spec) {
    return R"({"version": 1, "encrypted_file": {"options": {"key": {"derivation": {"salt": ")" + spec.salt +
           R"(", "key_length": )" + std::to_string(spec.keyLength) + R"(, "iterations": )" +
           std::to_string(spec.iterations) + R"(}}, "initialization_vector": ")" + spec.vector + R"("}}})";
}

class KEncryptionEncryptedFileReaderTest : public TemporaryFolderTest {
protected:
    using Entries = std::vector<std::pair<std::string, std::string>>;

    // A zip archive of the entries, written with minizip.
    Ref<NSURL> archive(const std::string& name, const Entries& entries) const {
        // APPEND_STATUS_CREATE makes a new archive at the path. Failures are only recorded with
        // EXPECT, so the test goes on and the reader sees whatever was written.
        zipFile zip = zipOpen(path(name).c_str(), APPEND_STATUS_CREATE);
        EXPECT_NE(zip, nullptr);
        for (const auto& [entry, content] : entries) {
            // Zeroed file info leaves dates and attributes empty. Entries are deflated, so the
            // reader has to inflate them.
            zip_fileinfo info{};
            EXPECT_EQ(zipOpenNewFileInZip(zip, entry.c_str(), &info, nullptr, 0, nullptr, 0, nullptr,
                                          Z_DEFLATED, Z_DEFAULT_COMPRESSION),
                      ZIP_OK);
            EXPECT_EQ(zipWriteInFileInZip(zip, content.data(), static_cast<unsigned>(content.size())),
                      ZIP_OK);
            EXPECT_EQ(zipCloseFileInZip(zip), ZIP_OK);
        }
        EXPECT_EQ(zipClose(zip, nullptr), ZIP_OK);
        return url(name);
    }
    Ref<NSURL> encryptedFile(const std::string& name, const Spec& spec) const {
        // The extra readme entry shows that entries other than manifest.json and file do not
        // disturb reading.
        return archive(
            name, {{"readme.txt", "ignored"}, {"manifest.json", manifest(spec)}, {"file", encipher(spec)}});
    }
    static Ref<KEncryptionEncryptedFileReader> reader(const Ref<NSURL>& url, const std::string& passphrase) {
        auto r = make<KEncryptionEncryptedFileReader>();
        // The format and options are only checked for being returned unchanged.
        r->initWithURLSecretFormatOptions(url, ns(passphrase), ns("zip"), nsdict({{"kept", true}}));
        return r;
    }
    // The error that reading gives; nil when it reads.
    static Ref<NSError> errorReading(const Ref<NSURL>& url, const std::string& passphrase = "correct horse") {
        Ref<NSError> error;
        Ref<NSData> data = reader(url, passphrase)->data(&error);
        // Fixes the contract that exactly one of the data and the error is nil.
        EXPECT_EQ(data == nullptr, error != nullptr);
        return error;
    }
};

}  // namespace

TEST_F(KEncryptionEncryptedFileReaderTest, DecipheresWithEveryKeyLength) {
    for (int keyLength : {16, 24, 32}) {
        Spec spec;
        spec.keyLength = keyLength;
        // The plaintext grows by the key length, so the cases pad differently: 65 and 73 bytes
        // both pad to 80, and 81 bytes pad to 96.
        spec.plaintext += std::string(static_cast<size_t>(keyLength), '!');
        auto r = reader(encryptedFile("f" + std::to_string(keyLength), spec), spec.passphrase);
        Ref<NSError> error;
        Ref<NSData> data = r->data(&error);
        // Because data and error are exclusive, the error is set whenever data is nil, so its
        // description can be printed.
        ASSERT_NE(data, nullptr) << error->description()->utf8();
        EXPECT_EQ(data->view(), spec.plaintext) << keyLength;
        EXPECT_TRUE(r->format()->isEqual(ns("zip")));
        EXPECT_TRUE(r->options()->isEqual(nsdict({{"kept", true}})));
    }
}

TEST_F(KEncryptionEncryptedFileReaderTest, HexadecimalTextInAnyCaseAndSpacing) {
    struct Case {
        const char* text;
        const char* bytes;
    };
    // Case and spaces are ignored and a trailing odd digit is dropped. Pairs holding characters
    // that are not hex digits still yield a byte: "1g" gives 01 and "g1zz" gives two zero bytes.
    const Case cases[] = {
        {"0aFF", "0aff"}, {"0A FF", "0aff"}, {" 0 a f f ", "0aff"}, {"0aF", "0a"}, {"a", ""},
        {"", ""},         {"1g", "01"},      {"g1zz", "0000"},      {"-1", "00"},
    };
    for (const Case& c : cases) EXPECT_EQ(hex(KDataFromHexString(ns(c.text))->vector()), c.bytes) << c.text;
    // A nil string gives empty data, not nil.
    EXPECT_EQ(KDataFromHexString(nullptr)->length(), 0u);

    Spec spec;
    // Only the manifest text differs, since the content is enciphered with the unspaced values.
    // Reading it back proves that spaced, upper-case hex parses to the same bytes.
    Spec spaced = spec;
    spaced.salt = "A0 A1 A2 A3 A4 A5 A6 A7";
    spaced.vector = "00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F";
    auto url = archive("spaced", {{"manifest.json", manifest(spaced)}, {"file", encipher(spec)}});
    // Each fresh reader has to decipher on its own.
    ASSERT_NE(reader(url, spec.passphrase)->data(), nullptr);
    EXPECT_EQ(reader(url, spec.passphrase)->data()->view(), spec.plaintext);
}

// After a successful read the archive is deleted, yet the second call returns the same NSData
// object, so the result is kept rather than read again.
TEST_F(KEncryptionEncryptedFileReaderTest, TheArchiveIsReadOnce) {
    Spec spec;
    auto r = reader(encryptedFile("once", spec), spec.passphrase);
    Ref<NSData> first = r->data();
    ASSERT_NE(first, nullptr);
    std::filesystem::remove(path("once"));
    EXPECT_EQ(r->data(), first);
}

// Each malformed input yields an NSError with a specific code, not an exception.
TEST_F(KEncryptionEncryptedFileReaderTest, BadFilesAreErrorsNotCrashes) {
    Spec spec;
    // A path with no file and a plain text file both count as not an archive.
    EXPECT_EQ(errorReading(url("missing"))->code(), KEncryptionEncryptedFileReaderNotAnArchiveError);
    EXPECT_EQ(errorReading(write("text", "not a zip archive"))->code(),
              KEncryptionEncryptedFileReaderNotAnArchiveError);

    Ref<NSError> noManifest = errorReading(archive("no-manifest", {{"file", encipher(spec)}}));
    EXPECT_TRUE(noManifest->domain()->isEqual(KEncryptionEncryptedFileReaderErrorDomain));
    EXPECT_EQ(noManifest->code(), KEncryptionEncryptedFileReaderMissingEntryError);
    EXPECT_THAT(noManifest->localizedDescription()->utf8(), HasSubstr("manifest.json"));
    // names are exact: another case is another entry
    EXPECT_EQ(
        errorReading(archive("cased", {{"Manifest.json", manifest(spec)}, {"file", encipher(spec)}}))->code(),
        KEncryptionEncryptedFileReaderMissingEntryError);
    // without "file" the manifest is not deciphered in its place
    EXPECT_EQ(errorReading(archive("no-file", {{"manifest.json", manifest(spec)}}))->code(),
              KEncryptionEncryptedFileReaderMissingEntryError);

    Ref<NSError> notJSON =
        errorReading(archive("not-json", {{"manifest.json", "{salt:"}, {"file", encipher(spec)}}));
    EXPECT_EQ(notJSON->code(), KEncryptionEncryptedFileReaderInvalidManifestError);

    // The wrong passphrase derives a wrong key, and the failure is passed through from the
    // cryptor's own domain with kCCDecodeError, not the reader's domain.
    Ref<NSError> wrongPassphrase = errorReading(encryptedFile("wrong", spec), "battery staple");
    EXPECT_TRUE(wrongPassphrase->domain()->isEqual(ns("com.kestrel.KEncryptionCryptor")));
    EXPECT_EQ(wrongPassphrase->code(), kCCDecodeError);
}

TEST_F(KEncryptionEncryptedFileReaderTest, ManifestValuesOfTheWrongTypeOrRangeAreErrors) {
    Spec good;
    const std::string content = encipher(good);
    // Replaces one exact substring of the default manifest. EXPECT_NE catches a pattern that no
    // longer matches, which would otherwise leave the case testing a valid manifest.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = manifest(good);
        size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        return text.replace(at, from.size(), to);
    };
    // Each case breaks one rule. key_length must be a number, and 20 is refused while 16, 24 and
    // 32 work. Iterations must be a positive whole number. The salt must be present, non-empty and
    // at most 128 bytes (258 hex digits make 129). The vector must be 16 bytes, and both options
    // and the manifest must be objects.
    const std::pair<const char*, std::string> cases[] = {
        {"key_length as text", replaced("\"key_length\": 16", "\"key_length\": \"16\"")},
        {"key_length 20", replaced("\"key_length\": 16", "\"key_length\": 20")},
        {"key_length true", replaced("\"key_length\": 16", "\"key_length\": true")},
        {"iterations 0", replaced("\"iterations\": 1000", "\"iterations\": 0")},
        {"iterations -1", replaced("\"iterations\": 1000", "\"iterations\": -1")},
        {"iterations 1.5", replaced("\"iterations\": 1000", "\"iterations\": 1.5")},
        {"no salt", replaced("\"salt\"", "\"pepper\"")},
        {"empty salt", replaced("a0a1a2a3a4a5a6a7", "")},
        {"salt over 128 bytes", replaced("a0a1a2a3a4a5a6a7", std::string(258, 'a'))},
        {"vector of 8 bytes", replaced("000102030405060708090a0b0c0d0e0f", "0001020304050607")},
        {"options not an object", R"({"encrypted_file": {"options": [1, 2]}})"},
        {"manifest not an object", "[1, 2]"},
    };
    for (const auto& [what, text] : cases) {
        Ref<NSError> error = errorReading(archive("bad", {{"manifest.json", text}, {"file", content}}));
        ASSERT_NE(error, nullptr) << what;
        EXPECT_EQ(error->code(), KEncryptionEncryptedFileReaderInvalidManifestError) << what;
        // Removes the archive so the next case can create "bad" anew.
        std::filesystem::remove(path("bad"));
    }
}

// The first read fails because no file exists. The failure is not kept, so once the archive is
// written the same reader succeeds.
TEST_F(KEncryptionEncryptedFileReaderTest, AFailedReadIsTriedAgain) {
    Spec spec;
    auto r = reader(url("later"), spec.passphrase);
    EXPECT_EQ(r->data(), nullptr);
    encryptedFile("later", spec);
    ASSERT_NE(r->data(), nullptr);
    EXPECT_EQ(r->data()->view(), spec.plaintext);
}

TEST_F(KEncryptionEncryptedFileReaderTest, DerivationRoundsAndEntryLengthsAreBoundedBySettings) {
    Spec spec;  // 1000 rounds
    // 500 mod 16 is 4, so 12 padding bytes are added to reach 512.
    spec.plaintext = std::string(500, 'k');  // 512 bytes once enciphered, longer than the manifest
    auto file = encryptedFile("bounded", spec);
    auto readWith = [&](NSUInteger rounds, NSUInteger length) {
        auto r = reader(file, spec.passphrase);
        // The defaults are ten million rounds and 256 MiB per entry.
        EXPECT_EQ(r->maximumDerivationRounds(), 10'000'000u);
        EXPECT_EQ(r->maximumEntryLength(), NSUInteger{256} << 20);
        r->setMaximumDerivationRounds(rounds);
        r->setMaximumEntryLength(length);
        Ref<NSError> error;
        Ref<NSData> data = r->data(&error);
        EXPECT_EQ(data == nullptr, error != nullptr);
        return error ? error->code() : 0;
    };
    // Bounds are inclusive: 1000 rounds pass a bound of 1000 but not 999, and the 512-byte entry
    // passes a bound of 512 but not 511.
    EXPECT_EQ(readWith(1000, 1000), 0);
    EXPECT_EQ(readWith(999, 1000), KEncryptionEncryptedFileReaderBeyondBoundsError);
    EXPECT_EQ(readWith(1000, 512), 0);
    EXPECT_EQ(readWith(1000, 511), KEncryptionEncryptedFileReaderBeyondBoundsError);

    // The largest count a manifest can hold is refused at once under the default bound.
    Spec greedy = spec;
    // This is the largest uint32_t, above the default of ten million, and the error message must
    // quote it in full.
    greedy.iterations = 4'294'967'295;
    auto url = archive("greedy", {{"manifest.json", manifest(greedy)}, {"file", encipher(spec)}});
    Ref<NSError> error = errorReading(url);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), KEncryptionEncryptedFileReaderBeyondBoundsError);
    EXPECT_THAT(error->localizedDescription()->utf8(), HasSubstr("4294967295"));

    // A small archive whose entry inflates to a mebibyte.
    auto inflating = archive("inflating", {{"manifest.json", manifest(spec)}, {"file", std::string(1 << 20, '\0')}});
    auto r = reader(inflating, spec.passphrase);
    r->setMaximumEntryLength(4096);
    error = nullptr;
    EXPECT_EQ(r->data(&error), nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), KEncryptionEncryptedFileReaderBeyondBoundsError);
}
