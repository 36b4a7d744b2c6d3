/*
 * Derives a key with PBKDF2 from five required options. init declares the options and their
 * classes on the base's options store. optionsStoreValidate is the store's delegate hook and adds
 * checks on salt length and the algorithm name. deriveKey maps the algorithm name to the service's
 * constant through pseudoRandomAlgorithms, range-checks the key length and round count, and calls
 * CCKeyDerivationPBKDF. Only the passphrase is listed as secret, so descriptions still show the
 * salt, counts and algorithm.
 */
#include "Kestrel/Encryption/KeyDerivation/PBKDF2/KEncryptionPBKDF2KeyDerivation.h"

#include <string.h>

#include <limits>

#include "Kestrel/Encryption/KeyDerivation/PBKDF2/CCKeyDerivationPBKDF.h"
#include "Kestrel/Misc/KOptionsStore.h"
#include "Platform/CommonCrypto/CommonKeyDerivation.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"

// Each option name is a string equal to its own identifier. Options therefore match by string
// value wherever they are set.
const Ref<NSString> KEncryptionPBKDF2KeyDerivationPseudoRandomAlgorithmOption = ns("KEncryptionPBKDF2KeyDerivationPseudoRandomAlgorithmOption");
const Ref<NSString> KEncryptionPBKDF2KeyDerivationPassphraseOption = ns("KEncryptionPBKDF2KeyDerivationPassphraseOption");
const Ref<NSString> KEncryptionPBKDF2KeyDerivationPassphraseSaltOption = ns("KEncryptionPBKDF2KeyDerivationPassphraseSaltOption");
const Ref<NSString> KEncryptionPBKDF2KeyDerivationKeyLengthOption = ns("KEncryptionPBKDF2KeyDerivationKeyLengthOption");
const Ref<NSString> KEncryptionPBKDF2KeyDerivationRoundsOption = ns("KEncryptionPBKDF2KeyDerivationRoundsOption");
// These are the only five accepted values of the pseudo-random algorithm option. Any other string
// fails validation.
const Ref<NSString> KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA1Algorithm = ns("KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA1Algorithm");
const Ref<NSString> KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA224Algorithm = ns("KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA224Algorithm");
const Ref<NSString> KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA256Algorithm = ns("KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA256Algorithm");
const Ref<NSString> KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA384Algorithm = ns("KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA384Algorithm");
const Ref<NSString> KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA512Algorithm = ns("KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA512Algorithm");

K_DEFINE_CLASS(KEncryptionPBKDF2KeyDerivation)

namespace {
// This limit is tighter than the 132 bytes CCKeyDerivationPBKDF takes, so a salt that passes
// validation is never refused there for length. An empty salt still passes this check and is
// refused by the function, which ends in the "Error deriving key" assertion.
constexpr NSUInteger kMaxSaltLength = 128;
}

void KEncryptionPBKDF2KeyDerivation::init() {
    KEncryptionKeyDerivation::init();
    auto names = nsarray(
        {KEncryptionPBKDF2KeyDerivationPseudoRandomAlgorithmOption,
         KEncryptionPBKDF2KeyDerivationPassphraseOption, KEncryptionPBKDF2KeyDerivationPassphraseSaltOption,
         KEncryptionPBKDF2KeyDerivationKeyLengthOption, KEncryptionPBKDF2KeyDerivationRoundsOption});
    const Ref<KOptionsStore>& store = optionsStore();
    store->addSupportedOptionNames(names);
    // Every option is both supported and required, so leaving out any one of the five fails
    // validation.
    store->addRequiredOptionNames(names);
    // With these classes declared, the store rejects a wrongly typed value, for instance a key
    // length given as a string, before deriveKey casts it.
    store->addOptionClasses(
        nsdict({{KEncryptionPBKDF2KeyDerivationPseudoRandomAlgorithmOption, NSString::classObject()},
                {KEncryptionPBKDF2KeyDerivationPassphraseOption, NSString::classObject()},
                {KEncryptionPBKDF2KeyDerivationPassphraseSaltOption, NSData::classObject()},
                {KEncryptionPBKDF2KeyDerivationKeyLengthOption, NSNumber::classObject()},
                {KEncryptionPBKDF2KeyDerivationRoundsOption, NSNumber::classObject()}}));
}

Ref<NSDictionary> KEncryptionPBKDF2KeyDerivation::pseudoRandomAlgorithms() {
    // Built on the first call and shared afterwards. deriveKey reads each value back as an
    // NSNumber.
    static const Ref<NSDictionary> algorithms = nsdict({
        {KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA1Algorithm, kCCPRFHmacAlgSHA1},
        {KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA224Algorithm, kCCPRFHmacAlgSHA224},
        {KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA256Algorithm, kCCPRFHmacAlgSHA256},
        {KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA384Algorithm, kCCPRFHmacAlgSHA384},
        {KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA512Algorithm, kCCPRFHmacAlgSHA512},
    });
    return algorithms;
}

Ref<NSData> KEncryptionPBKDF2KeyDerivation::deriveKey() {
    auto passphrase = as<NSString>(valueForOption(KEncryptionPBKDF2KeyDerivationPassphraseOption));
    auto salt = as<NSData>(valueForOption(KEncryptionPBKDF2KeyDerivationPassphraseSaltOption));
    // An unknown algorithm name yields nil here, which the prf check in the assertion below
    // refuses.
    auto prf = as<NSNumber>(pseudoRandomAlgorithms()->objectForKey(
        valueForOption(KEncryptionPBKDF2KeyDerivationPseudoRandomAlgorithmOption)));
    long long keyLength =
        as<NSNumber>(valueForOption(KEncryptionPBKDF2KeyDerivationKeyLengthOption))->longLongValue();
    long long rounds =
        as<NSNumber>(valueForOption(KEncryptionPBKDF2KeyDerivationRoundsOption))->longLongValue();
    // A negative count would become a huge unsigned one: refused like 0.
    constexpr long long kMaxCount = std::numeric_limits<uint32_t>::max();
    // Values are checked in 64-bit before the unsigned casts. For example, a round count of
    // 4294967296 fails here instead of wrapping to 0.
    K_ASSERT(prf && keyLength > 0 && keyLength <= kMaxCount && rounds > 0 && rounds <= kMaxCount,
             "Error deriving key");

    // The output buffer is sized from the checked key length. A length of 32 gives 32 bytes
    // whatever the digest size, because the function truncates its last block.
    std::vector<uint8_t> key(static_cast<size_t>(keyLength));
    // The passphrase goes in as UTF-8 bytes with an explicit length, so an embedded zero byte does
    // not cut it short.
    const std::string& password = passphrase->utf8();
    int result =
        CCKeyDerivationPBKDF(kCCPBKDF2, password.data(), password.size(), salt->bytes(), salt->length(),
                             prf->unsignedIntValue(), static_cast<unsigned>(rounds), key.data(), key.size());
    // On failure the buffer is zeroed before the assertion fires, so any partial output is gone
    // before the vector is released.
    if (result != 0) explicit_bzero(key.data(), key.size());
    K_ASSERT(result == 0, "Error deriving key");
    return NSData::dataWithVector(std::move(key));
}

void KEncryptionPBKDF2KeyDerivation::optionsStoreValidate(const Ref<KOptionsStore>& store) {
    KEncryptionKeyDerivation::optionsStoreValidate(store);
    auto salt = as<NSData>(valueForOption(KEncryptionPBKDF2KeyDerivationPassphraseSaltOption));
    // A 128-byte salt passes and a 129-byte salt fails; the message includes the salt's contents.
    K_ASSERT(salt->length() <= kMaxSaltLength,
             NSString::stringWithFormat("Passphrase salt is too long: %@", salt)->utf8());
    Id algorithm = valueForOption(KEncryptionPBKDF2KeyDerivationPseudoRandomAlgorithmOption);
    // Checked here as well as in deriveKey, so an unknown name fails validation with the name in
    // its message rather than the generic derivation error.
    K_ASSERT(pseudoRandomAlgorithms()->objectForKey(algorithm),
             NSString::stringWithFormat("Unknown algorithm: %@", algorithm)->utf8());
}
