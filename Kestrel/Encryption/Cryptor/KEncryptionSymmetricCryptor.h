#pragma once
// A block cipher in CBC mode with PKCS#7 padding: AES (a key of 16, 24 or 32 bytes chooses AES-128,
// AES-192 or AES-256), DES, triple DES, CAST-128, RC2 or Blowfish, over the cryptography service.
//
//   auto cryptor = make<KEncryptionSymmetricCryptor>();
//   cryptor->init();
//   cryptor->setValuesForOptions(nsdict({
//       {KEncryptionCryptorOperationOption, KEncryptionCryptorOperationEncrypt},
//       {KEncryptionSymmetricCryptorAlgorithmOption, KEncryptionSymmetricCryptorAlgorithmAES128},
//       {KEncryptionSymmetricCryptorKeyOption, key},
//       {KEncryptionSymmetricCryptorInitializationVectorOption, vector}}));
//   auto output = NSMutableData::dataWithLength(cryptor->expectedOutputDataLengthForInputData(input));
//   if (!cryptor->cryptInputDataToOutputData(input, output, &error)) ...
//
// A key whose length the algorithm does not take, or a vector that is not one block long, fails the
// cipher's assertions when the options are checked; the messages name the lengths only.

#include "Kestrel/Encryption/Cryptor/KEncryptionCryptor.h"

extern const Ref<NSString> KEncryptionSymmetricCryptorAlgorithmOption;
extern const Ref<NSString> KEncryptionSymmetricCryptorKeyOption;
extern const Ref<NSString> KEncryptionSymmetricCryptorInitializationVectorOption;

extern const Ref<NSString> KEncryptionSymmetricCryptorAlgorithmAES128;
extern const Ref<NSString> KEncryptionSymmetricCryptorAlgorithmDES;
extern const Ref<NSString> KEncryptionSymmetricCryptorAlgorithm3DES;
extern const Ref<NSString> KEncryptionSymmetricCryptorAlgorithmCAST;
extern const Ref<NSString> KEncryptionSymmetricCryptorAlgorithmRC2;
extern const Ref<NSString> KEncryptionSymmetricCryptorAlgorithmBlowfish;

struct CCCryptor;

class KEncryptionSymmetricCryptor : public KEncryptionCryptor {
    K_CLASS(KEncryptionSymmetricCryptor, KEncryptionCryptor)

    // Declares the algorithm, key and vector options on top of the operation option.
    void init();
    ~KEncryptionSymmetricCryptor() override;

    // The key sizes in bytes that the current algorithm takes, ascending (NSNumber).
    Ref<NSArray> keyLength();
    // The current algorithm's block size.
    unsigned initializationVectorLength();
    // Fresh random bytes from the kernel: as many as the largest key size, and one block.
    Ref<NSData> randomKey();
    Ref<NSData> randomInitializationVector();

    bool doCryptInputStreamToOutputStream(const Ref<NSInputStream>& input, const Ref<NSOutputStream>& output,
                                          Ref<NSError>* error) override;
    Ref<NSData> doCryptOngoingInputDataEndCrypt(const Ref<NSData>& input, bool endCrypt,
                                                Ref<NSError>* error) override;
    // Crypts the input's bytes straight into the output's; an output too short is kCCBufferTooSmall.
    bool doCryptInputDataToOutputData(const Ref<NSData>& input, const Ref<NSMutableData>& output,
                                      Ref<NSError>* error) override;
    // The input's length plus one block.
    NSUInteger expectedOutputDataLengthForInputData(const Ref<NSData>& input) override;

    // The service's values for the current options.
    unsigned commonCryptoOperation();
    unsigned commonCryptoAlgorithm();
    unsigned commonCryptoAlgorithmBlockSize();
    unsigned commonCryptoInitializationVectorLength();
    Ref<NSArray> commonCryptoKeyLength();
    // The entry of the information table for a subject ("operation", "algorithm", "block_size",
    // "key_length") and an option value; a missing entry fails the assertion
    // "Could not find information for %@:%@".
    Id lookupCommonCryptoInformationForSubjectValue(const Ref<NSString>& subject, const Id& value);

    // Checks the key's and the vector's lengths against the algorithm.
    void optionsStoreValidate(const Ref<KOptionsStore>& store) override;

protected:
    KEncryptionSymmetricCryptor() = default;
    std::vector<Ref<NSString>> secretOptions() const override {
        return {KEncryptionSymmetricCryptorKeyOption, KEncryptionSymmetricCryptorInitializationVectorOption};
    }

private:
    // A new system cryptor for the current options; nil with the error set on failure.
    CCCryptor* createCryptor(Ref<NSError>* error);
    void releaseOngoingCryptor();

    CCCryptor* ongoingCryptor_ = nullptr;  // the cryptor of a piece-by-piece crypt under way
};
