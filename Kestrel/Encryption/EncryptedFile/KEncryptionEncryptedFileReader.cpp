/*
 * Reads a passphrase-encrypted file from a zip archive. The archive holds a JSON "manifest.json"
 * and the ciphertext entry "file". loadData opens the archive and reads the manifest and then the
 * content, each capped at maximumEntryLength_. It then takes the manifest's encrypted_file.options
 * and hands the ciphertext to decryptDataWithOptions. That method checks every manifest value
 * against fixed limits and maximumDerivationRounds_, derives a key with PBKDF2-HMAC-SHA1 and
 * decrypts with the symmetric cryptor. Every failure returns nil and fills the caller's error in
 * this reader's domain, except cryptor failures, which keep the cryptor's own error.
 */
#include "Kestrel/Encryption/EncryptedFile/KEncryptionEncryptedFileReader.h"

#include <unzip.h>

#include <algorithm>
#include <limits>

#include "Kestrel/Encryption/Cryptor/KEncryptionCryptor.h"
#include "Kestrel/Encryption/Cryptor/KEncryptionSymmetricCryptor.h"
#include "Kestrel/Encryption/KeyDerivation/PBKDF2/KEncryptionPBKDF2KeyDerivation.h"
#include "Kestrel/Misc/KErrorDomain.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"

const Ref<NSString> KEncryptionEncryptedFileReaderErrorDomain = KErrorDomainForClassName("KEncryptionEncryptedFileReader");

K_DEFINE_CLASS(KEncryptionEncryptedFileReader)

// An archive open for reading, closed with the object.
struct KEncryptionZipFile {
    // Stays null until unzOpen64 succeeds; the open check in loadData tests this field.
    unzFile file = nullptr;
    ~KEncryptionZipFile() {
        // Closing in the destructor means every early return in loadData still closes the archive.
        if (file) unzClose(file);
    }
};

namespace {

// Decoded salts must be between 1 and 128 bytes; anything outside that range is reported as an
// invalid manifest.
constexpr NSUInteger kMaxFileSaltLength = 128;
// Sixteen bytes is the AES block size, which the cryptor's vector option must match for the AES
// algorithm chosen below.
constexpr NSUInteger kVectorLength = 16;

Ref<NSData> fail(Ref<NSError>* error, KEncryptionEncryptedFileReaderError code,
                 const Ref<NSString>& description) {
    // The error is filled only when the caller passed a place for it; the nil result lets callers
    // write return fail(...).
    if (error) {
        *error = NSError::errorWithDomain(KEncryptionEncryptedFileReaderErrorDomain, code,
                                          NSError::userInfoWithDescription(description));
    }
    return nullptr;
}

Ref<NSData> invalidManifest(Ref<NSError>* error, const char* what) {
    // For example, what = "salt" gives "The manifest's salt is missing or not valid.".
    return fail(error, KEncryptionEncryptedFileReaderInvalidManifestError,
                NSString::stringWithFormat("The manifest's %s is missing or not valid.", what));
}

Ref<NSData> beyondBounds(Ref<NSError>* error, const Ref<NSString>& description) {
    return fail(error, KEncryptionEncryptedFileReaderBeyondBoundsError, description);
}

// The whole entry of that exact name, or nil with the error; an entry longer than the maximum is not
// read past it.
Ref<NSData> readEntry(KEncryptionZipFile& zip, const char* name, NSUInteger maximumLength, Ref<NSError>* error) {
    auto tooLong = [&] {
        return beyondBounds(error, NSString::stringWithFormat(
                                       "The entry \"%s\" is longer than the %lu bytes this reader takes.", name,
                                       maximumLength));
    };
    // The match is case-sensitive, so an entry named "Manifest.json" does not count as the
    // manifest.
    if (unzLocateFile(zip.file, name, 1 /* case-sensitive */) != UNZ_OK) {
        return fail(error, KEncryptionEncryptedFileReaderMissingEntryError,
                    NSString::stringWithFormat("The archive has no entry \"%s\".", name));
    }
    unz_file_info64 info{};
    // The info is read before the entry is opened; if either step fails, the result is the
    // unreadable-entry error.
    if (unzGetCurrentFileInfo64(zip.file, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
        unzOpenCurrentFile(zip.file) != UNZ_OK) {
        return fail(error, KEncryptionEncryptedFileReaderUnreadableEntryError,
                    NSString::stringWithFormat("The entry \"%s\" cannot be read.", name));
    }
    // A size in the header that is over the limit is rejected before anything is inflated; the
    // entry was already opened, so it is closed first.
    if (info.uncompressed_size > maximumLength) {
        unzCloseCurrentFile(zip.file);
        return tooLong();
    }
    // The size in the entry's header is only a hint: the buffer grows with what inflates.
    std::vector<uint8_t> bytes;
    // The reservation is capped at 1 MiB (1 << 20). A header claiming 500 MB under a larger limit
    // reserves only 1 MiB and grows with the real data.
    bytes.reserve(static_cast<size_t>(std::min<ZPOS64_T>(info.uncompressed_size, 1 << 20)));
    uint8_t chunk[65536];
    int count;
    while ((count = unzReadCurrentFile(zip.file, chunk, sizeof chunk)) > 0) {
        // Written as a subtraction so nothing overflows, since bytes.size() never passes the
        // maximum. With a maximum of 100, 90 bytes held and a chunk of 20: 20 > 10, so the entry
        // is too long.
        if (static_cast<NSUInteger>(count) > maximumLength - bytes.size()) {
            unzCloseCurrentFile(zip.file);
            return tooLong();
        }
        bytes.insert(bytes.end(), chunk, chunk + count);
    }
    int closed = unzCloseCurrentFile(zip.file);  // checks the CRC once the whole entry has been read
    // A negative last read, a failed close or a length that differs from the header all count as
    // damage; for example, a header of 10 bytes that inflates to 8.
    if (count < 0 || closed != UNZ_OK || bytes.size() != info.uncompressed_size) {
        return fail(error, KEncryptionEncryptedFileReaderUnreadableEntryError,
                    NSString::stringWithFormat("The entry \"%s\" is damaged.", name));
    }
    return NSData::dataWithVector(std::move(bytes));
}

Ref<NSDictionary> dictionaryAt(const Ref<NSDictionary>& dictionary, const char* key) {
    // Gives nil for a nil dictionary, a missing key or a value that is not a dictionary, so two
    // lookups can be chained and checked once.
    return dictionary ? as<NSDictionary>(dictionary->objectForKey(key)) : nullptr;
}

bool isWholeNumberIn(const Ref<NSNumber>& number, double minimum, double maximum) {
    // JSON true and false are rejected, so true is not taken as the number 1.
    if (!number || number->isBoolean()) return false;
    double value = number->doubleValue();
    // The comparison with the integer value rejects fractions: 2.5 truncates to 2 and fails. NaN
    // fails the range tests.
    return value >= minimum && value <= maximum && value == static_cast<double>(number->longLongValue());
}

}  // namespace

// Lowercases the text, drops spaces and reads two digits per byte, dropping a final odd digit. For
// example, "0A ff 1" becomes "0aff1", which gives bytes 0x0a and 0xff. Nil text gives empty data.
Ref<NSData> KDataFromHexString(const Ref<NSString>& text) {
    auto bytes = NSMutableData::data();
    if (!text) return bytes;
    std::string hex;
    Ref<NSString> lowercase = text->lowercaseString();
    for (char c : lowercase->utf8()) {
        if (c != ' ') hex += c;
    }
    auto digit = [](char c) {
        return c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
    };
    for (size_t i = 0; i + 1 < hex.size(); i += 2) {
        int value = 0;
        for (size_t k = i; k < i + 2 && digit(hex[k]) >= 0; ++k) value = value * 16 + digit(hex[k]);
        uint8_t byte = static_cast<uint8_t>(value);
        bytes->appendBytes(&byte, 1);
    }
    return bytes;
}

void KEncryptionEncryptedFileReader::initWithURLSecretFormatOptions(const Ref<NSURL>& URL,
                                                                    const Ref<NSString>& secret,
                                                                    const Ref<NSString>& format,
                                                                    const Ref<NSDictionary>& options) {
    // Only stores the inputs; the archive is not touched until data() is first called.
    URL_ = URL;
    secret_ = secret;
    format_ = format;
    options_ = options;
}

Ref<NSData> KEncryptionEncryptedFileReader::data(Ref<NSError>* error) {
    // Only a success is cached: after a failure data_ stays nil, so the next call opens and reads
    // the archive again.
    if (!data_) data_ = loadData(error);
    return data_;
}

Ref<NSData> KEncryptionEncryptedFileReader::loadData(Ref<NSError>* error) {
    KEncryptionZipFile zip;
    // Only file URLs are opened; a nil or non-file URL leaves the handle null and gives the
    // not-an-archive error.
    if (URL_ && URL_->isFileURL()) zip.file = unzOpen64(URL_->path()->UTF8String());
    if (!zip.file) {
        return fail(error, KEncryptionEncryptedFileReaderNotAnArchiveError,
                    NSString::stringWithFormat("%@ cannot be opened as a zip archive.", URL_));
    }
    // The manifest is read and parsed before the content, so a bad manifest stops the read before
    // the "file" entry is inflated.
    Ref<NSDictionary> manifest = loadManifestFromZipFile(zip, error);
    if (!manifest) return nullptr;
    Ref<NSData> content = loadEncryptedFileDataFromZipFile(zip, error);
    if (!content) return nullptr;
    // The options sit at encrypted_file.options; a missing level or one that is not a dictionary
    // ends here.
    Ref<NSDictionary> options = dictionaryAt(dictionaryAt(manifest, "encrypted_file"), "options");
    if (!options) return invalidManifest(error, "\"encrypted_file\" \"options\"");
    return decryptDataWithOptions(content, options, error);
}

Ref<NSDictionary> KEncryptionEncryptedFileReader::loadManifestFromZipFile(KEncryptionZipFile& zip,
                                                                          Ref<NSError>* error) {
    // The same length cap applies to the manifest and to the ciphertext entry.
    Ref<NSData> text = readEntry(zip, "manifest.json", maximumEntryLength_, error);
    if (!text) return nullptr;
    Ref<NSError> parseError;
    auto manifest =
        as<NSDictionary>(NSJSONSerialization::JSONObjectWithData(text, NSJSONReadingOptions(0), &parseError));
    if (!manifest) {
        fail(error, KEncryptionEncryptedFileReaderInvalidManifestError,
             parseError ? parseError->localizedDescription() : ns("The manifest is not a JSON object."));
    }
    return manifest;
}

Ref<NSData> KEncryptionEncryptedFileReader::loadEncryptedFileDataFromZipFile(KEncryptionZipFile& zip,
                                                                             Ref<NSError>* error) {
    return readEntry(zip, "file", maximumEntryLength_, error);
}

Ref<NSData> KEncryptionEncryptedFileReader::decryptDataWithOptions(const Ref<NSData>& data,
                                                                   const Ref<NSDictionary>& options,
                                                                   Ref<NSError>* error) {
    // The manifest comes from the file: every value is checked here, so that the deriver's and the
    // cryptor's own checks, meant for callers' mistakes, never see a bad one.
    Ref<NSDictionary> derivation = dictionaryAt(dictionaryAt(options, "key"), "derivation");
    // Key-derivation values sit at options.key.derivation, while the vector is read from options
    // itself further down.
    if (!derivation) return invalidManifest(error, "\"key\" \"derivation\"");
    auto saltText = as<NSString>(derivation->objectForKey("salt"));
    Ref<NSData> salt = KDataFromHexString(saltText);
    // Missing text, a value that is not a string, and text that decodes to no bytes all fail here,
    // as does a salt over 128 bytes.
    if (!saltText || salt->length() == 0 || salt->length() > kMaxFileSaltLength)
        return invalidManifest(error, "salt");
    auto keyLength = as<NSNumber>(derivation->objectForKey("key_length"));
    // Only 16, 24 or 32 are accepted. The cryptor's header says the key length picks AES-128,
    // AES-192 or AES-256, so a 32-byte key gives AES-256 even with the AES128 constant below.
    if (!keyLength || keyLength->isBoolean() ||
        !(keyLength->isEqual(ns(16)) || keyLength->isEqual(ns(24)) || keyLength->isEqual(ns(32)))) {
        return invalidManifest(error, "key_length");
    }
    auto iterations = as<NSNumber>(derivation->objectForKey("iterations"));
    // Iterations must be whole and between 1 and UINT32_MAX, so the unsigned value read in the
    // next check is exact.
    if (!isWholeNumberIn(iterations, 1, std::numeric_limits<uint32_t>::max())) {
        return invalidManifest(error, "iterations");
    }
    // This per-reader cap on the caller's side is reported as beyond bounds, not as an invalid
    // manifest.
    if (iterations->unsignedLongLongValue() > maximumDerivationRounds_) {
        return beyondBounds(error, NSString::stringWithFormat(
                                       "The manifest asks for %llu derivation rounds, more than the %lu this "
                                       "reader allows.",
                                       iterations->unsignedLongLongValue(), maximumDerivationRounds_));
    }
    auto vectorText = as<NSString>(options->objectForKey("initialization_vector"));
    Ref<NSData> vector = KDataFromHexString(vectorText);
    // The vector must decode to exactly one 16-byte block.
    if (!vectorText || vector->length() != kVectorLength)
        return invalidManifest(error, "initialization_vector");

    // The deriver reads salt, key_length and iterations again from the same dictionary, so it sees
    // only the values checked above.
    Ref<NSData> key = deriveEncryptionKeyFromPassphraseAndOptions(secret_, derivation);
    auto cryptor = make<KEncryptionSymmetricCryptor>();
    cryptor->init();
    cryptor->setValuesForOptions(
        nsdict({{KEncryptionCryptorOperationOption, KEncryptionCryptorOperationDecrypt},
                {KEncryptionSymmetricCryptorAlgorithmOption, KEncryptionSymmetricCryptorAlgorithmAES128},
                {KEncryptionSymmetricCryptorKeyOption, key},
                {KEncryptionSymmetricCryptorInitializationVectorOption, vector}}));
    // The output starts at the ciphertext's length plus one block, as the cryptor's
    // expected-length method gives.
    auto plaintext = NSMutableData::dataWithLength(cryptor->expectedOutputDataLengthForInputData(data));
    // A cryptor failure returns that cryptor's error unchanged, not an error in this reader's
    // domain.
    if (!cryptor->cryptInputDataToOutputData(data, plaintext, error)) return nullptr;
    return plaintext;
}

Ref<NSData> KEncryptionEncryptedFileReader::deriveEncryptionKeyFromPassphraseAndOptions(
    const Ref<NSString>& passphrase, const Ref<NSDictionary>& derivation) {
    auto keyDerivation = make<KEncryptionPBKDF2KeyDerivation>();
    keyDerivation->init();
    // setValueForOption takes the value first and the option name second.
    keyDerivation->setValueForOption(KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA1Algorithm,
                                     KEncryptionPBKDF2KeyDerivationPseudoRandomAlgorithmOption);
    keyDerivation->setValueForOption(passphrase, KEncryptionPBKDF2KeyDerivationPassphraseOption);
    // The salt is decoded from its hex text again here, giving the same bytes that were checked
    // for length.
    keyDerivation->setValueForOption(KDataFromHexString(as<NSString>(derivation->objectForKey("salt"))),
                                     KEncryptionPBKDF2KeyDerivationPassphraseSaltOption);
    // The key length and rounds are passed as the manifest's own NSNumber objects.
    keyDerivation->setValueForOption(derivation->objectForKey("key_length"),
                                     KEncryptionPBKDF2KeyDerivationKeyLengthOption);
    keyDerivation->setValueForOption(derivation->objectForKey("iterations"),
                                     KEncryptionPBKDF2KeyDerivationRoundsOption);
    return keyDerivation->derivedKey();
}
