// The encrypted-file reader: any file, and a valid archive whose manifest is the input.
#include <zip.h>

#include <cstdio>
#include <cstring>

#include "fuzz/FuzzHarnesses.h"
#include "fuzz/harnesses/FuzzValues.h"
#include "Kestrel/Encryption/Cryptor/KEncryptionSymmetricCryptor.h"
#include "Kestrel/Encryption/EncryptedFile/KEncryptionEncryptedFileReader.h"
#include "Kestrel/Encryption/KeyDerivation/PBKDF2/KEncryptionPBKDF2KeyDerivation.h"
#include "Platform/Foundation/Foundation.h"

namespace {

// These are the parameters ciphertext() enciphers the content with, and the ones
// describesTheContent looks for in a manifest. kSalt and kVector are hexadecimal text, turned into
// bytes by KDataFromHexString wherever they are used.
constexpr const char* kPassphrase = "fuzz passphrase";
constexpr const char* kSalt = "a0a1a2a3a4a5a6a7";
constexpr const char* kVector = "000102030405060708090a0b0c0d0e0f";
constexpr int kKeyLength = 16;
// Kept below the 1000 that readFile passes to setMaximumDerivationRounds, so a manifest with these
// parameters stays within the reader's bound.
constexpr int kIterations = 10;
constexpr const char* kPlaintext = "The content of the archive, longer than one block.";

// What the reader answers for the file at the path; nil result and error agree. The bounds are
// lowered so that each input is quick.
Ref<NSData> readFile(const char* harness, const std::string& path) {
    auto reader = make<KEncryptionEncryptedFileReader>();
    reader->initWithURLSecretFormatOptions(NSURL::fileURLWithPath(ns(path)), ns(kPassphrase), nullptr, nullptr);
    reader->setMaximumDerivationRounds(1000);
    reader->setMaximumEntryLength(1 << 20);
    Ref<NSError> error;
    Ref<NSData> data = reader->data(&error);
    // Exactly one of data and error must be set: both nil or both present fails under the caller's
    // harness name, whatever the input.
    FUZZ_CHECK((data == nullptr) == (error != nullptr), harness, "a result and an error disagree");
    return data;
}

// The content enciphered as the reader expects for the parameters above, made once.
const Ref<NSData>& ciphertext() {
    // Built on the first call only, by a PBKDF2 derivation with the HMAC-SHA1 option from the
    // passphrase and salt, then an AES128 encryption with the derived key and kVector; later calls
    // return the same bytes.
    static const Ref<NSData> bytes = [] {
        auto derivation = make<KEncryptionPBKDF2KeyDerivation>();
        derivation->init();
        derivation->setValuesForOptions(nsdict({
            {KEncryptionPBKDF2KeyDerivationPseudoRandomAlgorithmOption,
             KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA1Algorithm},
            {KEncryptionPBKDF2KeyDerivationPassphraseOption, ns(kPassphrase)},
            {KEncryptionPBKDF2KeyDerivationPassphraseSaltOption, KDataFromHexString(ns(kSalt))},
            {KEncryptionPBKDF2KeyDerivationKeyLengthOption, ns(kKeyLength)},
            {KEncryptionPBKDF2KeyDerivationRoundsOption, ns(kIterations)},
        }));
        auto cryptor = make<KEncryptionSymmetricCryptor>();
        cryptor->init();
        cryptor->setValuesForOptions(nsdict({
            {KEncryptionCryptorOperationOption, KEncryptionCryptorOperationEncrypt},
            {KEncryptionSymmetricCryptorAlgorithmOption, KEncryptionSymmetricCryptorAlgorithmAES128},
            {KEncryptionSymmetricCryptorKeyOption, derivation->derivedKey()},
            {KEncryptionSymmetricCryptorInitializationVectorOption, KDataFromHexString(ns(kVector))},
        }));
        Ref<NSData> plaintext = NSData::dataWithBytes(kPlaintext, std::strlen(kPlaintext));
        auto output = NSMutableData::dataWithLength(cryptor->expectedOutputDataLengthForInputData(plaintext));
        if (!cryptor->cryptInputDataToOutputData(plaintext, output, nullptr)) {
            // Only the manifest harness calls ciphertext(), so a failure here is reported under
            // its name and aborts the process.
            fuzzFailure("encrypted_file_manifest", "the content does not encipher");
        }
        return Ref<NSData>(output);
    }();
    return bytes;
}

// Whether the manifest holds the parameters the content was enciphered with, read as the reader reads
// them (hexadecimal in any case and spacing, numbers of any kind that equal them).
bool describesTheContent(const Ref<NSData>& manifest) {
    // Each lookup is skipped once a level is missing or of another type, so a manifest that lacks
    // the path encrypted_file, options, key, derivation never counts as describing the content.
    auto root = as<NSDictionary>(NSJSONSerialization::JSONObjectWithData(manifest));
    auto file = root ? as<NSDictionary>(root->objectForKey("encrypted_file")) : nullptr;
    auto options = file ? as<NSDictionary>(file->objectForKey("options")) : nullptr;
    auto key = options ? as<NSDictionary>(options->objectForKey("key")) : nullptr;
    auto derivation = key ? as<NSDictionary>(key->objectForKey("derivation")) : nullptr;
    if (!derivation) return false;
    auto number = [&](const char* name, int expected) {
        auto value = as<NSNumber>(derivation->objectForKey(name));
        // Booleans are refused even where isEqual would accept them as numbers.
        return value && !value->isBoolean() && value->isEqual(ns(expected));
    };
    auto hex = [](const Id& value, const char* expected) {
        auto text = as<NSString>(value);
        return text && KDataFromHexString(text)->isEqual(KDataFromHexString(ns(expected)));
    };
    // The salt sits under derivation, but the initialization vector sits one level up, under
    // options.
    return number("key_length", kKeyLength) && number("iterations", kIterations) &&
           hex(derivation->objectForKey("salt"), kSalt) && hex(options->objectForKey("initialization_vector"), kVector);
}

}  // namespace

int fuzzEncryptedFile(const uint8_t* data, size_t size) {
    const std::string path = fuzzFolder() + "/encrypted_file.zip";
    // Each input overwrites the same file, so runs leave one archive at this path; a failed write
    // aborts the harness.
    if (!NSData::dataWithBytes(data, size)->writeToFile(ns(path), false)) {
        fuzzFailure("encrypted_file", "the input cannot be written to " + path);
    }
    // The result is dropped: only readFile's agreement check applies to arbitrary files.
    readFile("encrypted_file", path);
    return 0;
}

int fuzzEncryptedFileManifest(const uint8_t* data, size_t size) {
    constexpr const char* kEncryptedFileName = "encrypted_file_manifest";
    const std::string path = fuzzFolder() + "/encrypted_file_manifest.zip";
    const Ref<NSData>& content = ciphertext();
    // APPEND_STATUS_CREATE starts a new archive, replacing the previous input's file at the same
    // path.
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    FUZZ_CHECK(zip, kEncryptedFileName, "no archive at " + path);
    auto add = [&](const char* name, const void* bytes, size_t length) {
        zip_fileinfo info{};
        // The && chain stops at the first failure, so a failed open skips the write and the close
        // of that entry.
        bool written = zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                           Z_DEFAULT_COMPRESSION) == ZIP_OK &&
                       zipWriteInFileInZip(zip, bytes, static_cast<unsigned>(length)) == ZIP_OK &&
                       zipCloseFileInZip(zip) == ZIP_OK;
        FUZZ_CHECK(written, kEncryptedFileName, std::string("the entry ") + name + " cannot be written");
    };
    add("manifest.json", data, size);
    add("file", content->bytes(), content->length());
    // zipClose writes the archive's central directory, so the file reads as an archive only after
    // this succeeds.
    FUZZ_CHECK(zipClose(zip, nullptr) == ZIP_OK, kEncryptedFileName, "the archive cannot be written");

    Ref<NSData> plaintext = readFile(kEncryptedFileName, path);
    // The manifest is judged from the raw input, apart from what the reader made of it. Inputs
    // that do not describe the content may give any result or an error.
    if (describesTheContent(NSData::dataWithBytes(data, size))) {
        FUZZ_CHECK(plaintext && plaintext->view() == kPlaintext, kEncryptedFileName,
                   "a manifest of the right parameters does not give the content: " + fuzzText(plaintext));
    }
    return 0;
}
