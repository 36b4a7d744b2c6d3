#pragma once
#include "Platform/Foundation/NSObject.h"

// Reads the library's passphrase-protected file format: a zip archive holding "manifest.json", a JSON
// manifest with the key-derivation and cipher parameters, and "file", the content enciphered with AES in
// CBC mode with PKCS#7 padding under a key derived from the passphrase with PBKDF2-HMAC-SHA1:
//
//   {"encrypted_file": {"options": {
//       "key": {"derivation": {"salt": "<hex, 1 to 128 bytes>", "key_length": 16 | 24 | 32,
//                              "iterations": <rounds>}},
//       "initialization_vector": "<hex, 16 bytes>"}}}
//
// Everything in the file is outside input: a file that is not such an archive, a missing entry, a
// manifest that does not parse or holds values of the wrong type or range, a file that asks for more
// work than the reader's bounds allow (derivation rounds, the length of an entry) and a wrong passphrase
// are errors that data() reports, never exceptions.


extern const Ref<NSString> KEncryptionEncryptedFileReaderErrorDomain;

// Codes of the reader's errors. A content that does not decipher (most often a wrong passphrase) is the
// cryptor's error instead: domain "com.kestrel.KEncryptionCryptor", code kCCDecodeError.
enum KEncryptionEncryptedFileReaderError : NSInteger {
    KEncryptionEncryptedFileReaderNotAnArchiveError = 1,     // the file cannot be opened as a zip archive
    KEncryptionEncryptedFileReaderMissingEntryError = 2,     // no "manifest.json" or no "file"
    KEncryptionEncryptedFileReaderUnreadableEntryError = 3,  // an entry cannot be read (a damaged archive)
    KEncryptionEncryptedFileReaderInvalidManifestError =
        4,  // not JSON, or a value missing, mistyped or out of range
    KEncryptionEncryptedFileReaderBeyondBoundsError =
        5,  // more derivation rounds or a longer entry than the reader's bounds allow
};

// Hexadecimal text as bytes: the text is lower-cased and its spaces removed, then each pair of
// characters from the start gives one byte, the value of the pair's leading hexadecimal digits (0 when
// there are none); an odd last character is ignored, and text shorter than two characters gives no bytes.
Ref<NSData> KDataFromHexString(const Ref<NSString>& text);

struct KEncryptionZipFile;

class KEncryptionEncryptedFileReader : public NSObject {
    K_CLASS(KEncryptionEncryptedFileReader, NSObject)

    // The format and the options are kept for the caller; the reader does not read them.
    void initWithURLSecretFormatOptions(const Ref<NSURL>& URL, const Ref<NSString>& secret,
                                        const Ref<NSString>& format, const Ref<NSDictionary>& options);

    // The deciphered content, read on the first successful call and kept; nil with the error on failure
    // (a later call tries again).
    Ref<NSData> data(Ref<NSError>* error = nullptr);

    // The steps of data(): the archive's manifest options and content, deciphered.
    Ref<NSData> loadData(Ref<NSError>* error);
    // The content deciphered with the manifest's "encrypted_file" "options" dictionary.
    Ref<NSData> decryptDataWithOptions(const Ref<NSData>& data, const Ref<NSDictionary>& options,
                                       Ref<NSError>* error);
    // PBKDF2-HMAC-SHA1 of the passphrase with the "derivation" dictionary's salt, key_length and iterations.
    Ref<NSData> deriveEncryptionKeyFromPassphraseAndOptions(const Ref<NSString>& passphrase,
                                                            const Ref<NSDictionary>& derivation);

    // The bounds of what a file may ask for: the manifest's derivation rounds (10,000,000 unless set)
    // and the bytes of one entry once inflated (256 MiB unless set).
    NSUInteger maximumDerivationRounds() const { return maximumDerivationRounds_; }
    void setMaximumDerivationRounds(NSUInteger rounds) { maximumDerivationRounds_ = rounds; }
    NSUInteger maximumEntryLength() const { return maximumEntryLength_; }
    void setMaximumEntryLength(NSUInteger length) { maximumEntryLength_ = length; }

    const Ref<NSURL>& URL() const { return URL_; }
    const Ref<NSString>& format() const { return format_; }
    const Ref<NSDictionary>& options() const { return options_; }

protected:
    KEncryptionEncryptedFileReader() = default;

private:
    Ref<NSDictionary> loadManifestFromZipFile(KEncryptionZipFile& zip, Ref<NSError>* error);
    Ref<NSData> loadEncryptedFileDataFromZipFile(KEncryptionZipFile& zip, Ref<NSError>* error);

    Ref<NSURL> URL_;
    Ref<NSString> secret_;
    Ref<NSString> format_;
    Ref<NSDictionary> options_;
    Ref<NSData> data_;
    NSUInteger maximumDerivationRounds_ = 10'000'000;
    NSUInteger maximumEntryLength_ = NSUInteger{256} << 20;
};
