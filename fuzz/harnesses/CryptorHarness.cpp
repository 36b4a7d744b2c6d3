// The cryptor crypting piece by piece against all at once. The input gives the cipher (first byte),
// the key and vector (the bytes after it), the lengths of the pieces (the next eight bytes) and the
// message (the rest); the message is enciphered and deciphered in pieces and at once, and deciphered
// as if it were ciphertext both ways.
#include <array>

#include "fuzz/FuzzHarnesses.h"
#include "fuzz/harnesses/FuzzValues.h"
#include "Kestrel/Encryption/Cryptor/KEncryptionSymmetricCryptor.h"
#include "Platform/Foundation/Foundation.h"

namespace {

constexpr const char* kCryptorName = "cryptor_streaming";

const std::array<const Ref<NSString>*, 6> kAlgorithms = {
    &KEncryptionSymmetricCryptorAlgorithmAES128, &KEncryptionSymmetricCryptorAlgorithmDES,
    &KEncryptionSymmetricCryptorAlgorithm3DES,   &KEncryptionSymmetricCryptorAlgorithmCAST,
    &KEncryptionSymmetricCryptorAlgorithmRC2,    &KEncryptionSymmetricCryptorAlgorithmBlowfish,
};

struct Input {
    const uint8_t* data;
    size_t size;
    // The next n bytes (fewer at the end).
    std::span<const uint8_t> take(size_t n) {
        n = std::min(n, size);
        std::span<const uint8_t> bytes(data, n);
        data += n;
        size -= n;
        return bytes;
    }
};

// A cryptor for the operation and the cipher, with the key and the vector when given.
Ref<KEncryptionSymmetricCryptor> cryptor(const Ref<NSString>& operation, const Ref<NSString>& algorithm,
                                         const Ref<NSData>& key = nullptr, const Ref<NSData>& vector = nullptr) {
    auto made = make<KEncryptionSymmetricCryptor>();
    made->init();
    made->setValuesForOptions(nsdict({{KEncryptionCryptorOperationOption, operation},
                                      {KEncryptionSymmetricCryptorAlgorithmOption, algorithm}}));
    if (key) {
        made->setValuesForOptions(nsdict({{KEncryptionSymmetricCryptorKeyOption, key},
                                          {KEncryptionSymmetricCryptorInitializationVectorOption, vector}}));
    }
    return made;
}

struct Outcome {
    Ref<NSData> data;
    NSInteger code = 0;
    bool operator==(const Outcome& other) const {
        return code == other.code && (data ? other.data && data->isEqual(other.data) : !other.data);
    }
};

Outcome atOnce(const Ref<KEncryptionSymmetricCryptor>& c, const Ref<NSData>& input) {
    auto output = NSMutableData::dataWithLength(c->expectedOutputDataLengthForInputData(input));
    Ref<NSError> error;
    if (!c->cryptInputDataToOutputData(input, output, &error)) return {nullptr, error ? error->code() : -1};
    return {output, 0};
}

// The input in pieces of the lengths given (zero makes an empty piece), then the rest in one piece;
// an odd first length ends the message with an empty piece of its own.
Outcome inPieces(const Ref<KEncryptionSymmetricCryptor>& c, const Ref<NSData>& input,
                 std::span<const uint8_t> lengths) {
    auto output = NSMutableData::data();
    bool emptyEnd = !lengths.empty() && lengths[0] % 2 == 1;
    size_t at = 0;
    for (size_t turn = 0;; ++turn) {
        size_t remaining = input->length() - at;
        size_t length = turn < lengths.size() ? std::min<size_t>(lengths[turn], remaining) : remaining;
        bool last = at + length == input->length() && (!emptyEnd || length == 0);
        Ref<NSError> error;
        Ref<NSData> piece = c->cryptOngoingInputDataEndCrypt(NSData::dataWithBytes(input->bytes() + at, length), last,
                                                             &error);
        if (!piece) return {nullptr, error ? error->code() : -1};
        output->appendData(piece);
        at += length;
        if (last) return {output, 0};
    }
}

}  // namespace

int fuzzCryptorStreaming(const uint8_t* data, size_t size) {
    Input input{data, size};
    if (input.size < 1) return 0;
    const Ref<NSString>& algorithm = *kAlgorithms[input.take(1)[0] % kAlgorithms.size()];
    // The key's length from those the cipher takes, then the key's and the vector's bytes.
    auto probe = cryptor(KEncryptionCryptorOperationEncrypt, algorithm);
    Ref<NSArray> keySizes = probe->keyLength();
    std::span<const uint8_t> choice = input.take(1);
    size_t keyLength = as<NSNumber>(keySizes->objectAtIndex(choice.empty() ? 0 : choice[0] % keySizes->count()))
                           ->unsignedIntegerValue();
    size_t blockSize = probe->initializationVectorLength();
    std::span<const uint8_t> keyBytes = input.take(keyLength), vectorBytes = input.take(blockSize);
    if (keyBytes.size() < keyLength || vectorBytes.size() < blockSize) return 0;
    Ref<NSData> key = NSData::dataWithBytes(keyBytes.data(), keyBytes.size());
    Ref<NSData> vector = NSData::dataWithBytes(vectorBytes.data(), vectorBytes.size());
    std::span<const uint8_t> lengths = input.take(8);
    Ref<NSData> message = NSData::dataWithBytes(input.data, input.size);

    auto encrypt = [&] { return cryptor(KEncryptionCryptorOperationEncrypt, algorithm, key, vector); };
    auto decrypt = [&] { return cryptor(KEncryptionCryptorOperationDecrypt, algorithm, key, vector); };

    Outcome enciphered = atOnce(encrypt(), message);
    FUZZ_CHECK(enciphered.data, kCryptorName, "enciphering fails");
    FUZZ_CHECK(enciphered.data->length() % blockSize == 0 && enciphered.data->length() > message->length(), kCryptorName,
               "the ciphertext is not whole padded blocks");
    FUZZ_CHECK(inPieces(encrypt(), message, lengths) == enciphered, kCryptorName, "enciphering in pieces differs");

    Outcome deciphered = atOnce(decrypt(), enciphered.data);
    FUZZ_CHECK(deciphered.data && deciphered.data->isEqual(message), kCryptorName, "deciphering gives another message");
    FUZZ_CHECK(inPieces(decrypt(), enciphered.data, lengths) == deciphered, kCryptorName, "deciphering in pieces differs");

    // The message taken as ciphertext: both ways agree on the plaintext or on the error.
    FUZZ_CHECK(inPieces(decrypt(), message, lengths) == atOnce(decrypt(), message), kCryptorName,
               "deciphering arbitrary bytes in pieces and at once disagree");
    return 0;
}
