// The encryption module against nettle, the library underneath, in one program:
//   - SHA-1, SHA-256 and MD5 of 16 MiB through KEncryptionDigest against nettle's hash functions
//     (goal: at least 0.95 of nettle's throughput);
//   - AES-128-CBC and AES-256-CBC of 16 MiB through KEncryptionSymmetricCryptor (data to data, padding
//     included) against nettle's CBC functions (goal: at least 0.95 of nettle's throughput);
//   - CCKeyDerivationPBKDF with HMAC-SHA1 and HMAC-SHA256 and 100,000 rounds against nettle's pbkdf2
//     (goal: at least nettle's speed).

#include <nettle/aes.h>
#include <nettle/cbc.h>
#include <nettle/md5.h>
#include <nettle/pbkdf2.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>

#include <vector>

#include "Kestrel/Encryption/Cryptor/KEncryptionCryptor.h"
#include "Kestrel/Encryption/Cryptor/KEncryptionSymmetricCryptor.h"
#include "Kestrel/Encryption/Digest/KEncryptionDigest.h"
#include "Kestrel/Encryption/Digest/KEncryptionMD5Digest.h"
#include "Kestrel/Encryption/Digest/KEncryptionSHA1Digest.h"
#include "Kestrel/Encryption/Digest/KEncryptionSHA256Digest.h"
#include "Kestrel/Encryption/KeyDerivation/PBKDF2/CCKeyDerivationPBKDF.h"
#include "Platform/CommonCrypto/CommonKeyDerivation.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "support/RatioReporter.h"

namespace {

// 16 << 20 is 16,777,216 bytes, a whole number of 16-byte AES blocks. That is why the nettle side
// can add exactly one padding block after it.
constexpr size_t kMessageSize = 16 << 20;
constexpr unsigned kRounds = 100000;
constexpr double kThroughputGoal = 1 / 0.95;  // as a time ratio

// Built once; all digest and cipher benchmarks read the same 16 MiB.
const Ref<NSData>& message() {
    static const Ref<NSData> data = [] {
        std::vector<uint8_t> bytes(kMessageSize);
        uint32_t x = 12345;
        for (uint8_t& b : bytes) {
            // The 32-bit state wraps modulo 2^32 by definition of uint32_t, and each byte is its
            // top 8 bits. The fixed start makes the message identical on every run.
            x = x * 1103515245 + 12345;
            b = static_cast<uint8_t>(x >> 24);
        }
        return NSData::dataWithVector(std::move(bytes));
    }();
    return data;
}

// ---------------------------------------------------------------------------------------------------
// Digests

void digestThroughLibrary(benchmark::State& state, const Class& digestClass) {
    const Ref<NSData>& data = message();
    // The digest object is made before the loop, so only digestForData is timed.
    auto digest = KEncryptionDigest::newDigestWithClass(digestClass);
    for (auto _ : state) benchmark::DoNotOptimize(digest->digestForData(data));
    // iterations() times the size_t size is cast once to the signed type the counter takes. So 3
    // iterations report 50,331,648 bytes.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMessageSize));
}

// A fresh context is set up inside the loop, so init, update and final are all timed, matching one
// digestForData call.
template <class Context, void (*Init)(Context*), void (*Update)(Context*, size_t, const uint8_t*),
          void (*Digest)(Context*, size_t, uint8_t*), size_t Length>
void digestThroughNettle(benchmark::State& state) {
    const Ref<NSData>& data = message();
    uint8_t digest[Length];
    for (auto _ : state) {
        Context ctx;
        Init(&ctx);
        Update(&ctx, data->length(), data->bytes());
        Digest(&ctx, Length, digest);
        benchmark::DoNotOptimize(digest);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMessageSize));
}

void BM_KEncryptionDigest_SHA1(benchmark::State& s) {
    digestThroughLibrary(s, KEncryptionSHA1Digest::classObject());
}
void BM_Nettle_SHA1(benchmark::State& s) {
    digestThroughNettle<sha1_ctx, sha1_init, sha1_update, sha1_digest, SHA1_DIGEST_SIZE>(s);
}
void BM_KEncryptionDigest_SHA256(benchmark::State& s) {
    digestThroughLibrary(s, KEncryptionSHA256Digest::classObject());
}
void BM_Nettle_SHA256(benchmark::State& s) {
    digestThroughNettle<sha256_ctx, sha256_init, sha256_update, sha256_digest, SHA256_DIGEST_SIZE>(s);
}
void BM_KEncryptionDigest_MD5(benchmark::State& s) {
    digestThroughLibrary(s, KEncryptionMD5Digest::classObject());
}
void BM_Nettle_MD5(benchmark::State& s) {
    digestThroughNettle<md5_ctx, md5_init, md5_update, md5_digest, MD5_DIGEST_SIZE>(s);
}
BENCHMARK(BM_KEncryptionDigest_SHA1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nettle_SHA1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KEncryptionDigest_SHA256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nettle_SHA256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KEncryptionDigest_MD5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nettle_MD5)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------------
// AES-CBC

Ref<NSData> keyOfLength(size_t length) {
    // Byte i is i * 17 + 1 kept to 8 bits. So byte 15 is 256, stored as 0, and byte 31 is 528,
    // stored as 16. The key is the same on every call and on both sides.
    std::vector<uint8_t> key(length);
    for (size_t i = 0; i < length; ++i) key[i] = static_cast<uint8_t>(i * 17 + 1);
    return NSData::dataWithVector(std::move(key));
}

// The IV is the first 16 bytes of that same pattern, shared by the library and nettle sides so
// their ciphertexts can match.
const Ref<NSData>& vector() {
    static const Ref<NSData> iv = keyOfLength(16);
    return iv;
}

// init comes before the options. Operation, algorithm, key and IV are then set on the object each
// benchmark reuses.
Ref<KEncryptionSymmetricCryptor> cryptor(const Ref<NSString>& operation, size_t keyLength) {
    auto c = make<KEncryptionSymmetricCryptor>();
    c->init();
    c->setValueForOption(operation, KEncryptionCryptorOperationOption);
    c->setValueForOption(KEncryptionSymmetricCryptorAlgorithmAES128,
                         KEncryptionSymmetricCryptorAlgorithmOption);
    c->setValueForOption(keyOfLength(keyLength), KEncryptionSymmetricCryptorKeyOption);
    c->setValueForOption(vector(), KEncryptionSymmetricCryptorInitializationVectorOption);
    return c;
}

void encryptThroughLibrary(benchmark::State& state, size_t keyLength) {
    // The cryptor and output buffer are made once. Each iteration only resizes the output to the
    // length the cryptor reports and runs the whole message through.
    auto c = cryptor(KEncryptionCryptorOperationEncrypt, keyLength);
    const Ref<NSData>& input = message();
    auto output = NSMutableData::data();
    for (auto _ : state) {
        output->setLength(c->expectedOutputDataLengthForInputData(input));
        // On a failed crypt the benchmark is marked with an error, and its figures are not taken
        // as a result.
        if (!c->cryptInputDataToOutputData(input, output)) state.SkipWithError("crypt failed");
        benchmark::DoNotOptimize(output->bytes());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMessageSize));
}

void decryptThroughLibrary(benchmark::State& state, size_t keyLength) {
    auto encrypt = cryptor(KEncryptionCryptorOperationEncrypt, keyLength);
    const Ref<NSData>& plaintext = message();
    // The ciphertext is made once, before the loop, by the library's encryptor, so only decryption
    // is timed. Throughput still counts kMessageSize, not the longer ciphertext.
    auto ciphertext = NSMutableData::dataWithLength(encrypt->expectedOutputDataLengthForInputData(plaintext));
    encrypt->cryptInputDataToOutputData(plaintext, ciphertext);
    auto c = cryptor(KEncryptionCryptorOperationDecrypt, keyLength);
    auto output = NSMutableData::data();
    for (auto _ : state) {
        output->setLength(c->expectedOutputDataLengthForInputData(ciphertext));
        if (!c->cryptInputDataToOutputData(ciphertext, output)) state.SkipWithError("crypt failed");
        benchmark::DoNotOptimize(output->bytes());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMessageSize));
}

// nettle's CBC over the same bytes with the same padding block.
template <class Context, void (*SetKey)(Context*, const uint8_t*),
          void (*CBC)(const Context*, uint8_t*, size_t, uint8_t*, const uint8_t*)>
void encryptThroughNettle(benchmark::State& state, size_t keyLength) {
    const Ref<NSData>& input = message();
    Ref<NSData> key = keyOfLength(keyLength);
    // There is room for the message plus one 16-byte block, where the padding block goes.
    std::vector<uint8_t> output(kMessageSize + 16);
    uint8_t padding[16];
    // Since the message is whole blocks, the padding is one full block of sixteen bytes, each of
    // value 16.
    std::fill(std::begin(padding), std::end(padding), 16);
    for (auto _ : state) {
        Context ctx;
        SetKey(&ctx, key->bytes());
        uint8_t iv[16];
        // nettle's CBC updates the IV in place. Each iteration restarts from the shared IV, and
        // the second call below continues the chain from the first.
        std::copy(vector()->bytes(), vector()->bytes() + 16, iv);
        CBC(&ctx, iv, kMessageSize, output.data(), input->bytes());
        // The padding block is chained after the message's last ciphertext block, as one stream
        // would be.
        CBC(&ctx, iv, 16, output.data() + kMessageSize, padding);
        benchmark::DoNotOptimize(output.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMessageSize));
}

template <class Context, void (*SetKey)(Context*, const uint8_t*),
          void (*Decrypt)(const Context*, size_t, uint8_t*, const uint8_t*)>
void decryptThroughNettle(benchmark::State& state, size_t keyLength) {
    // The ciphertext comes from the library's encryptor, so nettle decrypts exactly the bytes the
    // library side decrypts.
    auto encrypt = cryptor(KEncryptionCryptorOperationEncrypt, keyLength);
    auto ciphertext = NSMutableData::dataWithLength(encrypt->expectedOutputDataLengthForInputData(message()));
    encrypt->cryptInputDataToOutputData(message(), ciphertext);
    Ref<NSData> key = keyOfLength(keyLength);
    // The output is the whole ciphertext length. The padding block is decrypted along with the
    // message and left in place.
    std::vector<uint8_t> output(ciphertext->length());
    for (auto _ : state) {
        Context ctx;
        SetKey(&ctx, key->bytes());
        uint8_t iv[16];
        std::copy(vector()->bytes(), vector()->bytes() + 16, iv);
        cbc_decrypt(&ctx, reinterpret_cast<nettle_cipher_func*>(Decrypt), 16, iv, ciphertext->length(),
                    output.data(), ciphertext->bytes());
        // Only the last byte, from the final block, is kept observable, so the whole chain must be
        // computed.
        benchmark::DoNotOptimize(output[output.size() - 1]);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * kMessageSize));
}

void BM_KEncryptionSymmetricCryptor_AES128CBC_Encrypt(benchmark::State& s) {
    // 16-byte key.
    encryptThroughLibrary(s, 16);
}
void BM_Nettle_AES128CBC_Encrypt(benchmark::State& s) {
    encryptThroughNettle<aes128_ctx, aes128_set_encrypt_key, cbc_aes128_encrypt>(s, 16);
}
void BM_KEncryptionSymmetricCryptor_AES256CBC_Encrypt(benchmark::State& s) {
    // 32-byte key.
    encryptThroughLibrary(s, 32);
}
void BM_Nettle_AES256CBC_Encrypt(benchmark::State& s) {
    encryptThroughNettle<aes256_ctx, aes256_set_encrypt_key, cbc_aes256_encrypt>(s, 32);
}
void BM_KEncryptionSymmetricCryptor_AES128CBC_Decrypt(benchmark::State& s) {
    decryptThroughLibrary(s, 16);
}
void BM_Nettle_AES128CBC_Decrypt(benchmark::State& s) {
    decryptThroughNettle<aes128_ctx, aes128_set_decrypt_key, aes128_decrypt>(s, 16);
}
void BM_KEncryptionSymmetricCryptor_AES256CBC_Decrypt(benchmark::State& s) {
    decryptThroughLibrary(s, 32);
}
void BM_Nettle_AES256CBC_Decrypt(benchmark::State& s) {
    decryptThroughNettle<aes256_ctx, aes256_set_decrypt_key, aes256_decrypt>(s, 32);
}
// Each library benchmark is registered beside its nettle counterpart, in the order of the goals
// below.
BENCHMARK(BM_KEncryptionSymmetricCryptor_AES128CBC_Encrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nettle_AES128CBC_Encrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KEncryptionSymmetricCryptor_AES256CBC_Encrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nettle_AES256CBC_Encrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KEncryptionSymmetricCryptor_AES128CBC_Decrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nettle_AES128CBC_Decrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_KEncryptionSymmetricCryptor_AES256CBC_Decrypt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nettle_AES256CBC_Decrypt)->Unit(benchmark::kMillisecond);

// ---------------------------------------------------------------------------------------------------
// PBKDF2

const char kPassword[] = "correct horse battery staple";
// sizeof counts the terminating NUL, so the calls pass sizeof - 1: 28 bytes of password and 18 of
// salt.
const uint8_t kSalt[] = "NaCl and more salt";

// The key length equals the hash's output, 20 for SHA-1 and 32 for SHA-256, so PBKDF2 derives a
// single block of kRounds iterations.
template <CCPseudoRandomAlgorithm PRF, size_t Length>
void deriveThroughLibrary(benchmark::State& state) {
    uint8_t key[Length];
    for (auto _ : state) {
        // A nonzero return marks the benchmark failed. No bytes are counted for key derivation, so
        // its figure is time per derivation.
        if (CCKeyDerivationPBKDF(kCCPBKDF2, kPassword, sizeof kPassword - 1, kSalt, sizeof kSalt - 1, PRF,
                                 kRounds, key, Length) != 0) {
            state.SkipWithError("derivation failed");
        }
        benchmark::DoNotOptimize(key);
    }
}

void BM_CCKeyDerivationPBKDF_HMACSHA1(benchmark::State& s) {
    deriveThroughLibrary<kCCPRFHmacAlgSHA1, 20>(s);
}
void BM_Nettle_PBKDF2_HMACSHA1(benchmark::State& state) {
    // This takes the same password, salt, rounds and 20-byte output as the library call.
    uint8_t key[20];
    for (auto _ : state) {
        pbkdf2_hmac_sha1(sizeof kPassword - 1, reinterpret_cast<const uint8_t*>(kPassword), kRounds,
                         sizeof kSalt - 1, kSalt, sizeof key, key);
        benchmark::DoNotOptimize(key);
    }
}
void BM_CCKeyDerivationPBKDF_HMACSHA256(benchmark::State& s) {
    deriveThroughLibrary<kCCPRFHmacAlgSHA256, 32>(s);
}
void BM_Nettle_PBKDF2_HMACSHA256(benchmark::State& state) {
    uint8_t key[32];
    for (auto _ : state) {
        pbkdf2_hmac_sha256(sizeof kPassword - 1, reinterpret_cast<const uint8_t*>(kPassword), kRounds,
                           sizeof kSalt - 1, kSalt, sizeof key, key);
        benchmark::DoNotOptimize(key);
    }
}
BENCHMARK(BM_CCKeyDerivationPBKDF_HMACSHA1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nettle_PBKDF2_HMACSHA1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CCKeyDerivationPBKDF_HMACSHA256)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Nettle_PBKDF2_HMACSHA256)->Unit(benchmark::kMillisecond);

}  // namespace

// Digests and ciphers may take up to kThroughputGoal times nettle's time. The PBKDF2 pairs use
// 1.0, nettle's time itself.
KESTREL_BENCHMARK_MAIN(RatioGoal{"BM_KEncryptionDigest_SHA1", "BM_Nettle_SHA1", kThroughputGoal},
                       RatioGoal{"BM_KEncryptionDigest_SHA256", "BM_Nettle_SHA256", kThroughputGoal},
                       RatioGoal{"BM_KEncryptionDigest_MD5", "BM_Nettle_MD5", kThroughputGoal},
                       RatioGoal{"BM_KEncryptionSymmetricCryptor_AES128CBC_Encrypt",
                                 "BM_Nettle_AES128CBC_Encrypt", kThroughputGoal},
                       RatioGoal{"BM_KEncryptionSymmetricCryptor_AES256CBC_Encrypt",
                                 "BM_Nettle_AES256CBC_Encrypt", kThroughputGoal},
                       RatioGoal{"BM_KEncryptionSymmetricCryptor_AES128CBC_Decrypt",
                                 "BM_Nettle_AES128CBC_Decrypt", kThroughputGoal},
                       RatioGoal{"BM_KEncryptionSymmetricCryptor_AES256CBC_Decrypt",
                                 "BM_Nettle_AES256CBC_Decrypt", kThroughputGoal},
                       RatioGoal{"BM_CCKeyDerivationPBKDF_HMACSHA1", "BM_Nettle_PBKDF2_HMACSHA1", 1.0},
                       RatioGoal{"BM_CCKeyDerivationPBKDF_HMACSHA256", "BM_Nettle_PBKDF2_HMACSHA256", 1.0})
