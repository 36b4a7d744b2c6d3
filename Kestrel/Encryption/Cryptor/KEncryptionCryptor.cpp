/*
 * Gives option-driven crypting one front end over streams, data, files, strings and piecewise
 * data, all funnelling into the virtual doCrypt* methods that a subclass supplies. The data and
 * string paths reach the stream path through doCryptInputDataToOutputData. The file path opens
 * streams over the URLs and calls the stream path. The entry points reset cryptedLength_ before
 * delegating, and the data and file paths also set inputLength_, so progress() compares the two.
 * The options store is created in init() and must exist before any crypt, since the stream path
 * validates it first. Failures come back through an optional NSError out-parameter and a false or
 * nil answer.
 */
#include "Kestrel/Encryption/Cryptor/KEncryptionCryptor.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>

#include "Kestrel/Encryption/KEncryptionDescription.h"
#include "Kestrel/Misc/KErrorDomain.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/CommonCrypto/CommonCryptor.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSStream.h"
#include "Platform/Foundation/NSURL.h"

// Key of the option that picks the direction; init() makes it required and allows only the two
// strings declared next.
const Ref<NSString> KEncryptionCryptorOperationOption = ns("KEncryptionCryptorOperationOption");
const Ref<NSString> KEncryptionCryptorOperationEncrypt = ns("KEncryptionCryptorOperationEncrypt");
const Ref<NSString> KEncryptionCryptorOperationDecrypt = ns("KEncryptionCryptorOperationDecrypt");
// Errors built by errorWithStatus use this domain, with the service status as their code.
const Ref<NSString> KEncryptionCryptorErrorDomain = KErrorDomainForClassName("KEncryptionCryptor");

K_DEFINE_CLASS(KEncryptionCryptor)

namespace {

// Every error out-parameter here is optional, so each failure path writes through it only when the
// caller passed a pointer.
void setError(Ref<NSError>* error, const Ref<NSError>& value) {
    if (error) *error = value;
}

// Builds a Cocoa-domain file error; the file path key is added only when a path is given, so
// callers without a path pass nullptr.
Ref<NSError> fileError(NSInteger code, const Ref<NSString>& description, const Ref<NSString>& path) {
    auto info = NSMutableDictionary::dictionary();
    info->setObjectForKey(description, NSLocalizedDescriptionKey);
    if (path) info->setObjectForKey(path, NSFilePathErrorKey);
    return NSError::errorWithDomain(NSCocoaErrorDomain, code, info);
}

// Feeds errorWithStatus; any status not listed, including ones the service may add, gets the
// generic text.
const char* statusDescription(int32_t status) {
    switch (status) {
        case kCCParamError:
            return "A parameter of the cipher is not valid.";
        case kCCBufferTooSmall:
            return "The output buffer of the cipher is too small.";
        case kCCMemoryFailure:
            return "The cipher could not allocate memory.";
        case kCCAlignmentError:
            return "The input of the cipher is not a whole number of blocks.";
        case kCCDecodeError:
            return "The input did not decrypt properly; the key may be wrong.";
        case kCCUnimplemented:
            return "The cipher does not implement this operation.";
        default:
            return "The cipher failed.";
    }
}

}  // namespace

// The store gets a weak reference to this cryptor as its delegate. The operation option is
// declared supported, required, a string and limited to Encrypt or Decrypt, so any other value
// fails the check at the start of a crypt.
void KEncryptionCryptor::init() {
    optionsStore_ = KOptionsStore::store();
    optionsStore_->setDelegate(weakSelf<KEncryptionCryptor>());
    optionsStore_->setSupportedOptionNames(nsarray({KEncryptionCryptorOperationOption}));
    optionsStore_->setRequiredOptionNames(nsarray({KEncryptionCryptorOperationOption}));
    optionsStore_->setOptionClasses(nsdict({{KEncryptionCryptorOperationOption, NSString::classObject()}}));
    optionsStore_->setPermittedOptionValues(
        nsdict({{KEncryptionCryptorOperationOption,
                 nsarray({KEncryptionCryptorOperationEncrypt, KEncryptionCryptorOperationDecrypt})}}));
}

bool KEncryptionCryptor::cryptInputStreamToOutputStream(const Ref<NSInputStream>& input,
                                                        const Ref<NSOutputStream>& output,
                                                        Ref<NSError>* error) {
    // Validation comes before the stream checks, so bad options are reported even when the streams
    // are also wrong.
    optionsStore_->validate();
    K_ASSERT(input && input->streamStatus() != NSStreamStatusNotOpen, "Input stream is not open");
    K_ASSERT(output && output->streamStatus() != NSStreamStatusNotOpen, "Output stream is not open");
    // Only the produced count is reset here; inputLength_ keeps whatever the file or data path
    // set, and progress() divides by it.
    cryptedLength_ = 0;
    return doCryptInputStreamToOutputStream(input, output, error);
}

Ref<NSData> KEncryptionCryptor::cryptOngoingInputDataEndCrypt(const Ref<NSData>& input, bool endCrypt,
                                                              Ref<NSError>* error) {
    // The count restarts on every piece, so after each call it covers only that piece's work.
    cryptedLength_ = 0;
    return doCryptOngoingInputDataEndCrypt(input, endCrypt, error);
}

bool KEncryptionCryptor::cryptInputFileURLToOutputFileURL(const Ref<NSURL>& input, const Ref<NSURL>& output,
                                                          Ref<NSError>* error) {
    // A null or non-file URL leaves inputPath null, which the next check turns into an ENOENT
    // error without a path.
    Ref<NSString> inputPath = input && input->isFileURL() ? input->path() : nullptr;
    struct stat status {};
    if (!inputPath || ::stat(inputPath->UTF8String(), &status) != 0) {
        // After a failed stat, errno still holds stat's reason.
        setError(error, NSError::errorWithPOSIXCode(inputPath ? errno : ENOENT, inputPath));
        return false;
    }
    // A directory or other non-regular entry gets "not a file"; a regular file of zero bytes gets
    // "empty", so nothing is crypted from it.
    if (!S_ISREG(status.st_mode) || status.st_size == 0) {
        setError(error, fileError(NSFileReadUnknownError,
                                  ns(S_ISREG(status.st_mode) ? "The input file is empty."
                                                             : "The input is not a file."),
                                  inputPath));
        return false;
    }
    // The file size becomes the denominator of progress(); for example, 100 input bytes with 50
    // bytes produced gives 0.5.
    inputLength_ = static_cast<NSUInteger>(status.st_size);

    Ref<NSInputStream> in = NSInputStream::inputStreamWithURL(input);
    // Append false makes the output start empty rather than add to an existing file.
    Ref<NSOutputStream> out = NSOutputStream::outputStreamWithURLAppend(output, false);
    if (!out) {
        setError(error, fileError(NSFileWriteUnknownError, ns("The output is not a file URL."), nullptr));
        return false;
    }
    // Open failures only show up in the status after open(), so both streams are opened before
    // either status is checked.
    in->open();
    out->open();
    bool succeeded = false;
    if (in->streamStatus() == NSStreamStatusError) {
        setError(error, in->streamError());
    } else if (out->streamStatus() == NSStreamStatusError) {
        setError(error, out->streamError());
    } else {
        succeeded = cryptInputStreamToOutputStream(in, out, error);
    }
    // Both streams are closed on every outcome, including a failed crypt.
    in->close();
    out->close();
    return succeeded;
}

bool KEncryptionCryptor::cryptInputDataToOutputData(const Ref<NSData>& input,
                                                    const Ref<NSMutableData>& output, Ref<NSError>* error) {
    // A null output raises an invalid-argument exception instead of returning an error.
    KInvalidArgumentException::throwExceptionWithArgumentName(
        "outputData", output, this, "cryptInputData:toOutputData:error:", nullptr, output != nullptr);
    // A null input counts as zero bytes, which makes progress() answer 0.
    inputLength_ = input ? input->length() : 0;
    cryptedLength_ = 0;
    bool succeeded = doCryptInputDataToOutputData(input, output, error);
    // The output is cut to the produced count even on failure, so it never keeps unused capacity
    // or bytes beyond what was counted.
    output->setLength(cryptedLength_);
    return succeeded;
}

bool KEncryptionCryptor::doCryptInputDataToOutputData(const Ref<NSData>& input,
                                                      const Ref<NSMutableData>& output, Ref<NSError>* error) {
    Ref<NSInputStream> in = NSInputStream::inputStreamWithData(input);
    // The output stream writes straight into the caller's bytes and is capped at their length; a
    // result that does not fit becomes a short write, which the stream path treats as a failure.
    Ref<NSOutputStream> out =
        NSOutputStream::outputStreamToBufferCapacity(output->mutableBytes(), output->length());
    in->open();
    out->open();
    bool succeeded = cryptInputStreamToOutputStream(in, out, error);
    in->close();
    out->close();
    return succeeded;
}

bool KEncryptionCryptor::cryptInputStringToOutputStringUsingEncdoing(const Ref<NSString>& input,
                                                                     const Ref<NSMutableString>& output,
                                                                     NSStringEncoding encoding,
                                                                     Ref<NSError>* error) {
    KInvalidArgumentException::throwExceptionWithArgumentName(
        "outputString", output, this, "cryptInputString:toOutputString:usingEncdoing:error:", nullptr,
        output != nullptr);
    // A null input crypts as empty data; dataUsingEncoding answers nil when the string cannot be
    // expressed in the encoding.
    Ref<NSData> bytes = input ? input->dataUsingEncoding(encoding) : NSData::data();
    if (!bytes) {
        setError(error, fileError(NSFileWriteInapplicableStringEncodingError,
                                  ns("The input string cannot be written in the encoding."), nullptr));
        return false;
    }
    // The scratch buffer is sized by the subclass's upper bound; cryptInputDataToOutputData trims
    // it to the bytes actually produced.
    auto result = NSMutableData::dataWithLength(expectedOutputDataLengthForInputData(bytes));
    if (!cryptInputDataToOutputData(bytes, result, error)) return false;
    // Ciphertext usually fails this decode unless the encoding accepts every byte sequence.
    Ref<NSString> text = NSString::stringWithData(result, encoding);
    if (!text) {
        setError(error, fileError(NSFileReadInapplicableStringEncodingError,
                                  ns("The crypted bytes are not text in the encoding."), nullptr));
        return false;
    }
    // Appending happens only after every step has succeeded, so any failure leaves the output
    // string untouched.
    output->appendString(text);
    return true;
}

// The three virtual methods that follow raise KAbstractMethodException, so a concrete cryptor must
// override each of them.
bool KEncryptionCryptor::doCryptInputStreamToOutputStream(const Ref<NSInputStream>&,
                                                          const Ref<NSOutputStream>&, Ref<NSError>*) {
    KAbstractMethodException::exceptionWithMethod("doCryptInputStream:toOutputStream:error:", classObject(),
                                                  this, nullptr)
        .raise();
}

Ref<NSData> KEncryptionCryptor::doCryptOngoingInputDataEndCrypt(const Ref<NSData>&, bool, Ref<NSError>*) {
    KAbstractMethodException::exceptionWithMethod("doCryptOngoingInputData:endCrypt:error:", classObject(),
                                                  this, nullptr)
        .raise();
}

NSUInteger KEncryptionCryptor::expectedOutputDataLengthForInputData(const Ref<NSData>&) {
    KAbstractMethodException::exceptionWithMethod("expectedOutputDataLengthForInputData:", classObject(),
                                                  this, nullptr)
        .raise();
}

float KEncryptionCryptor::progress() const {
    if (inputLength_ == 0) return 0;
    // The ratio is capped at 1 because padding can make the output longer than the input: 100
    // input bytes padded to 112 would give 1.12, reported as 1.
    return std::min(1.0f, static_cast<float>(cryptedLength_) / static_cast<float>(inputLength_));
}

Ref<NSString> KEncryptionCryptor::description() const {
    // Before init() the store is null, so only the inherited description is given, with no
    // options.
    return KEncryptionDescriptionMaskingOptions(
        NSObject::description(), optionsStore_ ? optionsStore_->options() : nullptr, secretOptions());
}

// The error code is the raw status, and its message comes from statusDescription.
Ref<NSError> KEncryptionCryptor::errorWithStatus(int32_t status) {
    return NSError::errorWithDomain(KEncryptionCryptorErrorDomain, status,
                                    NSError::userInfoWithDescription(ns(statusDescription(status))));
}
