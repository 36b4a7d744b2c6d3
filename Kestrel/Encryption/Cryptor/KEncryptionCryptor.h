#pragma once
// The option-driven encrypter and decrypter: it crypts a stream into a stream, data into data, a file
// into a file, a string into a string, or data piece by piece, and reports its progress. The class is
// abstract; KEncryptionSymmetricCryptor is the block cipher.
//
// Options are set before crypting and checked at the start of each crypt: invalid or missing options
// raise KInvalidArgumentException. Failures of the cipher, the streams and the files are reported
// through the error out-parameter (domain "com.kestrel.KEncryptionCryptor" for the cipher, whose code is
// the service's status) and a NO or nil answer.

#include "Kestrel/Misc/KOptionsStore.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"

extern const Ref<NSString> KEncryptionCryptorOperationOption;
extern const Ref<NSString> KEncryptionCryptorOperationEncrypt;
extern const Ref<NSString> KEncryptionCryptorOperationDecrypt;

// The domain of the cipher's errors, whose codes are the cryptography service's statuses.
extern const Ref<NSString> KEncryptionCryptorErrorDomain;

class KEncryptionCryptor : public NSObject, public KOptionsOwner, public KOptionsStoreDelegate {
    K_CLASS(KEncryptionCryptor, NSObject)

    // Creates the options store, becomes its delegate and declares the operation option.
    void init();

    // Crypts everything the input stream gives into the output stream; both must be open (assertions
    // "Input stream is not open", "Output stream is not open"). A read error, or an output stream that
    // takes fewer bytes than it is given, is a failure with the stream's error.
    bool cryptInputStreamToOutputStream(const Ref<NSInputStream>& input, const Ref<NSOutputStream>& output,
                                        Ref<NSError>* error = nullptr);
    // One piece of a message: the bytes crypted so far. The piece with endCrypt YES finishes the message.
    Ref<NSData> cryptOngoingInputDataEndCrypt(const Ref<NSData>& input, bool endCrypt,
                                              Ref<NSError>* error = nullptr);
    // Crypts the input file into the output file (created or emptied). An input file that cannot be read
    // or is empty is a failure with a file error.
    bool cryptInputFileURLToOutputFileURL(const Ref<NSURL>& input, const Ref<NSURL>& output,
                                          Ref<NSError>* error = nullptr);
    // Crypts into the output's bytes, which must be long enough (expectedOutputDataLengthForInputData);
    // the output's length then becomes the number of bytes produced.
    bool cryptInputDataToOutputData(const Ref<NSData>& input, const Ref<NSMutableData>& output,
                                    Ref<NSError>* error = nullptr);
    // Crypts the input's bytes in the encoding and appends the result, read in the same encoding, to the
    // output. Crypted bytes that are not text in that encoding (ciphertext, as a rule, except in
    // encodings such as ISO Latin-1 that take any bytes) are a failure that leaves the output as it was.
    bool cryptInputStringToOutputStringUsingEncdoing(const Ref<NSString>& input,
                                                     const Ref<NSMutableString>& output,
                                                     NSStringEncoding encoding,
                                                     Ref<NSError>* error = nullptr);

    // What a cryptor provides; the base raises KAbstractMethodException.
    virtual bool doCryptInputStreamToOutputStream(const Ref<NSInputStream>& input,
                                                  const Ref<NSOutputStream>& output, Ref<NSError>* error);
    virtual Ref<NSData> doCryptOngoingInputDataEndCrypt(const Ref<NSData>& input, bool endCrypt,
                                                        Ref<NSError>* error);
    // The output room that crypting the input needs at most.
    virtual NSUInteger expectedOutputDataLengthForInputData(const Ref<NSData>& input);
    // Data into the output's bytes, cryptedLength counting what is produced. The base crypts through a
    // stream over each; a subclass may crypt between the buffers directly, which saves two copies of
    // every byte.
    virtual bool doCryptInputDataToOutputData(const Ref<NSData>& input, const Ref<NSMutableData>& output,
                                              Ref<NSError>* error);

    // The bytes produced over the input length of the current data or file crypt, from 0 to 1; 0 before
    // any such crypt.
    float progress() const;

    // "<inherited description> (<options>)", secret options masked.
    Ref<NSString> description() const override;

protected:
    KEncryptionCryptor() = default;
    const Ref<KOptionsStore>& optionsStore() const override { return optionsStore_; }
    // The options whose values a description must not show.
    virtual std::vector<Ref<NSString>> secretOptions() const { return {}; }
    // The error for a failing status of the cryptography service.
    static Ref<NSError> errorWithStatus(int32_t status);

    NSUInteger cryptedLength_ = 0;
    NSUInteger inputLength_ = 0;

private:
    Ref<KOptionsStore> optionsStore_;
};
