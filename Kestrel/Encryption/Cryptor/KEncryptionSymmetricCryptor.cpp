/*
 * Implements the cryptor on the CommonCrypto block ciphers, using PKCS7 padding and the key and IV
 * taken from options. A static table maps each option value (operation or algorithm) to the
 * service's constants, block size and allowed key sizes, and the commonCrypto* helpers read it for
 * the current options. createCryptor builds a fresh service cryptor for the stream and data paths,
 * which release it when they finish. The piecewise path instead keeps one in ongoingCryptor_
 * across calls until endCrypt or a failure. optionsStoreValidate adds key-length and IV-length
 * checks on top of the inherited ones.
 */
#include "Kestrel/Encryption/Cryptor/KEncryptionSymmetricCryptor.h"

#include <string.h>

#include <algorithm>

#include "Kestrel/Misc/KOptionsStore.h"
#include "Platform/CommonCrypto/CommonCryptor.h"
#include "Platform/CommonCrypto/CommonRandom.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSStream.h"
#include "Platform/Foundation/NSString.h"

// These three option keys are made required in init(): the algorithm is a string from the six
// values below, and the key and IV are data.
const Ref<NSString> KEncryptionSymmetricCryptorAlgorithmOption = ns("KEncryptionSymmetricCryptorAlgorithmOption");
const Ref<NSString> KEncryptionSymmetricCryptorKeyOption = ns("KEncryptionSymmetricCryptorKeyOption");
const Ref<NSString> KEncryptionSymmetricCryptorInitializationVectorOption = ns("KEncryptionSymmetricCryptorInitializationVectorOption");
const Ref<NSString> KEncryptionSymmetricCryptorAlgorithmAES128 = ns("KEncryptionSymmetricCryptorAlgorithmAES128");
const Ref<NSString> KEncryptionSymmetricCryptorAlgorithmDES = ns("KEncryptionSymmetricCryptorAlgorithmDES");
const Ref<NSString> KEncryptionSymmetricCryptorAlgorithm3DES = ns("KEncryptionSymmetricCryptorAlgorithm3DES");
const Ref<NSString> KEncryptionSymmetricCryptorAlgorithmCAST = ns("KEncryptionSymmetricCryptorAlgorithmCAST");
const Ref<NSString> KEncryptionSymmetricCryptorAlgorithmRC2 = ns("KEncryptionSymmetricCryptorAlgorithmRC2");
const Ref<NSString> KEncryptionSymmetricCryptorAlgorithmBlowfish = ns("KEncryptionSymmetricCryptorAlgorithmBlowfish");

K_DEFINE_CLASS(KEncryptionSymmetricCryptor)

namespace {

// Subject keys inside each table entry, used as the first argument of
// lookupCommonCryptoInformationForSubjectValue.
const Ref<NSString> kOperation = ns("operation");
const Ref<NSString> kAlgorithm = ns("algorithm");
const Ref<NSString> kBlockSize = ns("block_size");
const Ref<NSString> kKeyLength = ns("key_length");

// Key sizes from first to last.
Ref<NSArray> sizes(NSUInteger first, NSUInteger last) {
    auto array = NSMutableArray::array();
    // The range is inclusive: sizes(5, 16) gives the 12 numbers 5 through 16, and sizes(8, 8)
    // gives just 8.
    for (NSUInteger size = first; size <= last; ++size) array->addObject(ns(size));
    return array;
}

// Option value -> subject -> the service's value. Made once, on first use, and only read afterwards.
const Ref<NSDictionary>& informationTable() {
    // A function-local static is built once, even with concurrent first calls, and the entries are
    // never changed afterwards.
    static const Ref<NSDictionary> table = [] {
        auto cipher = [](CCAlgorithm algorithm, size_t blockSize, const Ref<NSArray>& keySizes) -> Id {
            return nsdict({{kAlgorithm, algorithm}, {kBlockSize, blockSize}, {kKeyLength, keySizes}});
        };
        // AES lists its key sizes one by one because they are not consecutive; the other ciphers
        // use a min-to-max range.
        return Ref<NSDictionary>(nsdict({
            {KEncryptionCryptorOperationEncrypt, nsdict({{kOperation, kCCEncrypt}})},
            {KEncryptionCryptorOperationDecrypt, nsdict({{kOperation, kCCDecrypt}})},
            {KEncryptionSymmetricCryptorAlgorithmAES128,
             cipher(kCCAlgorithmAES128, kCCBlockSizeAES128,
                    nsarray({kCCKeySizeAES128, kCCKeySizeAES192, kCCKeySizeAES256}))},
            {KEncryptionSymmetricCryptorAlgorithmDES,
             cipher(kCCAlgorithmDES, kCCBlockSizeDES, sizes(kCCKeySizeDES, kCCKeySizeDES))},
            {KEncryptionSymmetricCryptorAlgorithm3DES,
             cipher(kCCAlgorithm3DES, kCCBlockSize3DES, sizes(kCCKeySize3DES, kCCKeySize3DES))},
            {KEncryptionSymmetricCryptorAlgorithmCAST,
             cipher(kCCAlgorithmCAST, kCCBlockSizeCAST, sizes(kCCKeySizeMinCAST, kCCKeySizeMaxCAST))},
            {KEncryptionSymmetricCryptorAlgorithmRC2,
             cipher(kCCAlgorithmRC2, kCCBlockSizeRC2, sizes(kCCKeySizeMinRC2, kCCKeySizeMaxRC2))},
            {KEncryptionSymmetricCryptorAlgorithmBlowfish,
             cipher(kCCAlgorithmBlowfish, kCCBlockSizeBlowfish,
                    sizes(kCCKeySizeMinBlowfish, kCCKeySizeMaxBlowfish))},
        }));
    }();
    return table;
}

// "16, 24 or 32", "8", "5 to 16".
Ref<NSString> sizesText(const Ref<NSArray>& sizes) {
    NSUInteger count = sizes->count();
    if (count == 0) return ns("no");
    auto at = [&](NSUInteger i) { return as<NSNumber>(sizes->objectAtIndex(i))->unsignedIntegerValue(); };
    // A run of more than two consecutive sizes is shown as a range. For 5..16, count is 12 and
    // 16-5+1 is 12, giving "5 to 16". For 16,24,32, count is 3 but 32-16+1 is 17, so the list "16,
    // 24 or 32" is built. A single size gives just "8".
    if (count > 2 && at(count - 1) - at(0) + 1 == count) {
        return NSString::stringWithFormat("%lu to %lu", at(0), at(count - 1));
    }
    auto text = NSMutableString::string();
    for (NSUInteger i = 0; i < count; ++i) {
        if (i) text->appendString(i + 1 == count ? " or " : ", ");
        text->appendFormat("%lu", at(i));
    }
    return text;
}

void setErrorIfAsked(Ref<NSError>* error, const Ref<NSError>& value) {
    if (error) *error = value;
}

// The stream's own error wins; the Cocoa error is made only when the stream reports none.
Ref<NSError> streamError(const Ref<NSStream>& stream, NSInteger fallbackCode,
                         const char* fallbackDescription) {
    if (stream->streamError()) return stream->streamError();
    return NSError::errorWithDomain(NSCocoaErrorDomain, fallbackCode,
                                    NSError::userInfoWithDescription(ns(fallbackDescription)));
}

// Releases a system cryptor when it goes out of scope.
struct CryptorHandle {
    // Owning a raw service cryptor here releases it on every return path out of the stream and
    // data crypts.
    CCCryptorRef cryptor;
    ~CryptorHandle() { CCCryptorRelease(cryptor); }
};

// Wipes a working buffer that held plaintext.
struct WipedBuffer {
    explicit WipedBuffer(size_t size) : bytes(size) {}
    // explicit_bzero is used because the compiler may not drop it as a dead store, so plaintext
    // does not stay behind in freed memory.
    ~WipedBuffer() { explicit_bzero(bytes.data(), bytes.size()); }
    std::vector<uint8_t> bytes;
};

// The number of bytes read from the input stream per step.
constexpr size_t kStreamChunkSize = 1024;

}  // namespace

void KEncryptionSymmetricCryptor::init() {
    KEncryptionCryptor::init();
    const Ref<KOptionsStore>& store = optionsStore();
    // The base's declarations are extended, not replaced, so the operation option stays required
    // alongside algorithm, key and IV.
    store->addSupportedOptionNames(
        nsarray({KEncryptionSymmetricCryptorAlgorithmOption, KEncryptionSymmetricCryptorKeyOption,
                 KEncryptionSymmetricCryptorInitializationVectorOption}));
    store->addRequiredOptionNames(
        nsarray({KEncryptionSymmetricCryptorAlgorithmOption, KEncryptionSymmetricCryptorKeyOption,
                 KEncryptionSymmetricCryptorInitializationVectorOption}));
    store->addOptionClasses(
        nsdict({{KEncryptionSymmetricCryptorAlgorithmOption, NSString::classObject()},
                {KEncryptionSymmetricCryptorKeyOption, NSData::classObject()},
                {KEncryptionSymmetricCryptorInitializationVectorOption, NSData::classObject()}}));
    store->addPermittedOptionValues(
        nsdict({{KEncryptionSymmetricCryptorAlgorithmOption,
                 nsarray({KEncryptionSymmetricCryptorAlgorithmAES128, KEncryptionSymmetricCryptorAlgorithmDES,
                          KEncryptionSymmetricCryptorAlgorithm3DES, KEncryptionSymmetricCryptorAlgorithmCAST,
                          KEncryptionSymmetricCryptorAlgorithmRC2,
                          KEncryptionSymmetricCryptorAlgorithmBlowfish})}}));
    // Builds the lookup table during setup so that later lookups only read it.
    informationTable();
}

KEncryptionSymmetricCryptor::~KEncryptionSymmetricCryptor() {
    // A piecewise message left unfinished still holds a service cryptor, and this releases it.
    releaseOngoingCryptor();
}

// Needs the algorithm option set; otherwise the lookup assertion fails.
Ref<NSArray> KEncryptionSymmetricCryptor::keyLength() {
    return commonCryptoKeyLength();
}

unsigned KEncryptionSymmetricCryptor::initializationVectorLength() {
    return commonCryptoAlgorithmBlockSize();
}

Ref<NSData> KEncryptionSymmetricCryptor::randomKey() {
    Ref<NSArray> keySizes = keyLength();
    // The last entry is the largest allowed size, so for AES this makes a 32-byte key.
    auto key = NSMutableData::dataWithLength(as<NSNumber>(keySizes->lastObject())->unsignedIntegerValue());
    K_ASSERT(CCRandomGenerateBytes(key->mutableBytes(), key->length()) == kCCSuccess,
             "Could not read random bytes");
    return key;
}

Ref<NSData> KEncryptionSymmetricCryptor::randomInitializationVector() {
    // The IV length equals the cipher's block size, for example 16 bytes for AES.
    auto vector = NSMutableData::dataWithLength(initializationVectorLength());
    K_ASSERT(CCRandomGenerateBytes(vector->mutableBytes(), vector->length()) == kCCSuccess,
             "Could not read random bytes");
    return vector;
}

CCCryptor* KEncryptionSymmetricCryptor::createCryptor(Ref<NSError>* error) {
    // Key and IV are read without checks, so validate() must have run first. The stream path
    // validates in the base, and the data and ongoing paths call it themselves.
    auto key = as<NSData>(valueForOption(KEncryptionSymmetricCryptorKeyOption));
    auto vector = as<NSData>(valueForOption(KEncryptionSymmetricCryptorInitializationVectorOption));
    CCCryptorRef cryptor = nullptr;
    // The caller owns the returned cryptor. No ECB option is passed, so the service uses its
    // default CBC mode.
    CCCryptorStatus status =
        CCCryptorCreate(commonCryptoOperation(), commonCryptoAlgorithm(), kCCOptionPKCS7Padding, key->bytes(),
                        key->length(), vector->bytes(), &cryptor);
    if (status != kCCSuccess) {
        setErrorIfAsked(error, errorWithStatus(status));
        return nullptr;
    }
    return cryptor;
}

void KEncryptionSymmetricCryptor::releaseOngoingCryptor() {
    // Nulling the pointer keeps the destructor and the next piece from releasing it again.
    CCCryptorRelease(ongoingCryptor_);
    ongoingCryptor_ = nullptr;
}

bool KEncryptionSymmetricCryptor::doCryptInputStreamToOutputStream(const Ref<NSInputStream>& input,
                                                                   const Ref<NSOutputStream>& output,
                                                                   Ref<NSError>* error) {
    CryptorHandle handle{createCryptor(error)};
    if (!handle.cryptor) return false;
    WipedBuffer in(kStreamChunkSize);
    // The output buffer must hold one chunk's output plus any block finishing that Final can add,
    // so it takes the larger of the chunk size and the service's estimate with final set.
    WipedBuffer out(
        std::max(kStreamChunkSize, CCCryptorGetOutputLength(handle.cryptor, kStreamChunkSize, true)));

    // Writes what a step produced; false, with the error set, when the step or the write failed.
    auto emit = [&](CCCryptorStatus status, size_t produced) {
        if (status != kCCSuccess) {
            setErrorIfAsked(error, errorWithStatus(status));
            return false;
        }
        if (produced) {
            NSInteger written = output->write(out.bytes.data(), produced);
            // A negative or short write fails the crypt; an output stream over a full buffer
            // reports a short write this way.
            if (written < 0 || static_cast<size_t>(written) < produced) {
                setErrorIfAsked(error, streamError(output, NSFileWriteUnknownError,
                                            "The output stream did not take all the bytes."));
                return false;
            }
            // cryptedLength_ counts output bytes, so padding can push progress past the input
            // length until progress() caps it.
            cryptedLength_ += produced;
        }
        return true;
    };
    while (true) {
        NSInteger count = input->read(in.bytes.data(), kStreamChunkSize);
        // Reading zero bytes means the input is exhausted; only then is the cipher finished.
        if (count == 0) break;
        if (count < 0) {
            setErrorIfAsked(error,
                     streamError(input, NSFileReadUnknownError, "The input stream could not be read."));
            return false;
        }
        size_t produced = 0;
        CCCryptorStatus status = CCCryptorUpdate(handle.cryptor, in.bytes.data(), static_cast<size_t>(count),
                                                 out.bytes.data(), out.bytes.size(), &produced);
        if (!emit(status, produced)) return false;
    }
    size_t produced = 0;
    // Final writes the last padded block when encrypting. When decrypting it checks and strips the
    // padding, which is where a wrong key usually shows up as a decode error.
    CCCryptorStatus status = CCCryptorFinal(handle.cryptor, out.bytes.data(), out.bytes.size(), &produced);
    return emit(status, produced);
}

bool KEncryptionSymmetricCryptor::doCryptInputDataToOutputData(const Ref<NSData>& input,
                                                               const Ref<NSMutableData>& output,
                                                               Ref<NSError>* error) {
    // This override skips the stream wrapper that validates, so it validates itself.
    optionsStore()->validate();
    CryptorHandle handle{createCryptor(error)};
    if (!handle.cryptor) return false;
    uint8_t* out = output->mutableBytes();
    const size_t capacity = output->length();
    size_t produced = 0;
    // All the input goes through one Update into the caller's buffer, and Final then fills the
    // rest. For 20 bytes of AES plaintext and a capacity of 20+16=36, Update writes 16 bytes and
    // keeps 4, and Final writes 16 more, making 32.
    CCCryptorStatus status = CCCryptorUpdate(handle.cryptor, input ? input->bytes() : nullptr,
                                             input ? input->length() : 0, out, capacity, &produced);
    if (status == kCCSuccess) {
        cryptedLength_ = produced;
        // The variable is reused, so after Final it holds only Final's bytes, which are added to
        // the Update count.
        status = CCCryptorFinal(handle.cryptor, out + produced, capacity - produced, &produced);
        if (status == kCCSuccess) cryptedLength_ += produced;
    }
    // A too-small output gives kCCBufferTooSmall. If Final fails, cryptedLength_ keeps the Update
    // count, which the caller then uses to set the output length.
    if (status != kCCSuccess) {
        setErrorIfAsked(error, errorWithStatus(status));
        return false;
    }
    return true;
}

Ref<NSData> KEncryptionSymmetricCryptor::doCryptOngoingInputDataEndCrypt(const Ref<NSData>& input,
                                                                         bool endCrypt, Ref<NSError>* error) {
    // The cryptor is created and the options are validated only on the first piece of a message;
    // later pieces reuse it and ignore option changes.
    if (!ongoingCryptor_) {
        optionsStore()->validate();
        ongoingCryptor_ = createCryptor(error);
        if (!ongoingCryptor_) return nullptr;
    }
    const size_t length = input ? input->length() : 0;
    // Room is reserved as if this piece were the last, so the Final below fits in the same buffer
    // whether or not endCrypt is set.
    const size_t capacity = std::max(length, CCCryptorGetOutputLength(ongoingCryptor_, length, true));
    auto result = NSMutableData::dataWithLength(capacity);
    size_t produced = 0;
    CCCryptorStatus status = CCCryptorUpdate(ongoingCryptor_, input ? input->bytes() : nullptr, length,
                                             result->mutableBytes(), capacity, &produced);
    if (status != kCCSuccess) {
        setErrorIfAsked(error, errorWithStatus(status));
        // After a failure the cryptor is dropped, so the next call starts a new message.
        releaseOngoingCryptor();
        return nullptr;
    }
    // This counts input bytes rather than output bytes; the base resets the count on each piece.
    cryptedLength_ += length;
    if (endCrypt) {
        size_t finalProduced = 0;
        status = CCCryptorFinal(ongoingCryptor_, result->mutableBytes() + produced, capacity - produced,
                                &finalProduced);
        // The cryptor is released whether or not Final succeeds, so a message cannot go on after
        // its end.
        releaseOngoingCryptor();
        if (status != kCCSuccess) {
            setErrorIfAsked(error, errorWithStatus(status));
            return nullptr;
        }
        produced += finalProduced;
    }
    // The result can be empty when the cipher is holding back an incomplete block.
    result->setLength(produced);
    return result;
}

NSUInteger KEncryptionSymmetricCryptor::expectedOutputDataLengthForInputData(const Ref<NSData>& input) {
    // One extra block covers PKCS7 padding: for 20 bytes of AES this gives 36, and the real output
    // is 32.
    return (input ? input->length() : 0) + commonCryptoAlgorithmBlockSize();
}

unsigned KEncryptionSymmetricCryptor::commonCryptoOperation() {
    // Each commonCrypto helper reads the current option value and looks it up in the table, so it
    // fails the lookup assertion when that option is unset or unknown.
    return as<NSNumber>(lookupCommonCryptoInformationForSubjectValue(
                            kOperation, valueForOption(KEncryptionCryptorOperationOption)))
        ->unsignedIntValue();
}

unsigned KEncryptionSymmetricCryptor::commonCryptoAlgorithm() {
    return as<NSNumber>(lookupCommonCryptoInformationForSubjectValue(
                            kAlgorithm, valueForOption(KEncryptionSymmetricCryptorAlgorithmOption)))
        ->unsignedIntValue();
}

unsigned KEncryptionSymmetricCryptor::commonCryptoAlgorithmBlockSize() {
    return as<NSNumber>(lookupCommonCryptoInformationForSubjectValue(
                            kBlockSize, valueForOption(KEncryptionSymmetricCryptorAlgorithmOption)))
        ->unsignedIntValue();
}

unsigned KEncryptionSymmetricCryptor::commonCryptoInitializationVectorLength() {
    return commonCryptoAlgorithmBlockSize();
}

Ref<NSArray> KEncryptionSymmetricCryptor::commonCryptoKeyLength() {
    return as<NSArray>(lookupCommonCryptoInformationForSubjectValue(
        kKeyLength, valueForOption(KEncryptionSymmetricCryptorAlgorithmOption)));
}

Id KEncryptionSymmetricCryptor::lookupCommonCryptoInformationForSubjectValue(const Ref<NSString>& subject,
                                                                             const Id& value) {
    Id entry;
    // A null option value leaves the entry empty, which trips the assertion below with the subject
    // and the value in its message.
    if (value) {
        if (auto information = as<NSDictionary>(informationTable()->objectForKey(value))) {
            entry = information->objectForKey(subject);
        }
    }
    K_ASSERT(entry,
             NSString::stringWithFormat("Could not find information for %@:%@", subject, value)->utf8());
    return entry;
}

void KEncryptionSymmetricCryptor::optionsStoreValidate(const Ref<KOptionsStore>& store) {
    // The inherited checks run first; the key and IV are then checked against the sizes the chosen
    // algorithm allows.
    KEncryptionCryptor::optionsStoreValidate(store);
    auto key = as<NSData>(valueForOption(KEncryptionSymmetricCryptorKeyOption));
    Ref<NSArray> allowed = commonCryptoKeyLength();
    // For AES with a 20-byte key the message reads "Key should be 16, 24 or 32 bytes long, (20
    // bytes given)".
    K_ASSERT(allowed->containsObject(ns(key->length())),
             NSString::stringWithFormat("Key should be %@ bytes long, (%lu bytes given)", sizesText(allowed),
                                        key->length())
                 ->utf8());
    auto vector = as<NSData>(valueForOption(KEncryptionSymmetricCryptorInitializationVectorOption));
    unsigned blockSize = commonCryptoInitializationVectorLength();
    // The IV must match the block size exactly, for example 8 bytes for DES.
    K_ASSERT(vector->length() == blockSize,
             NSString::stringWithFormat("Initialization vector: %@ should be %u bytes long, (%lu bytes gven)",
                                        vector, blockSize, vector->length())
                 ->utf8());
}
