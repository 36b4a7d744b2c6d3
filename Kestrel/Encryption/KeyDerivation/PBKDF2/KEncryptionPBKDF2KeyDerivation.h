#pragma once
// A key derived from a passphrase with PBKDF2 (RFC 2898): the passphrase's UTF-8 bytes, a salt of at
// most 128 bytes, a round count, a key length and an HMAC as the pseudo-random function. All five
// options are required.
//
//   auto derivation = make<KEncryptionPBKDF2KeyDerivation>();
//   derivation->init();
//   derivation->setValuesForOptions(nsdict({
//       {KEncryptionPBKDF2KeyDerivationPseudoRandomAlgorithmOption,
//        KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA1Algorithm},
//       {KEncryptionPBKDF2KeyDerivationPassphraseOption, passphrase},
//       {KEncryptionPBKDF2KeyDerivationPassphraseSaltOption, salt},
//       {KEncryptionPBKDF2KeyDerivationKeyLengthOption, 32},
//       {KEncryptionPBKDF2KeyDerivationRoundsOption, 10000}}));
//   Ref<NSData> key = derivation->derivedKey();

#include "Kestrel/Encryption/KeyDerivation/KEncryptionKeyDerivation.h"

extern const Ref<NSString> KEncryptionPBKDF2KeyDerivationPseudoRandomAlgorithmOption;
extern const Ref<NSString> KEncryptionPBKDF2KeyDerivationPassphraseOption;
extern const Ref<NSString> KEncryptionPBKDF2KeyDerivationPassphraseSaltOption;
extern const Ref<NSString> KEncryptionPBKDF2KeyDerivationKeyLengthOption;
extern const Ref<NSString> KEncryptionPBKDF2KeyDerivationRoundsOption;

extern const Ref<NSString> KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA1Algorithm;
extern const Ref<NSString> KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA224Algorithm;
extern const Ref<NSString> KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA256Algorithm;
extern const Ref<NSString> KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA384Algorithm;
extern const Ref<NSString> KEncryptionPBKDF2KeyDerivationPseudoRandomHMACSHA512Algorithm;

class KEncryptionPBKDF2KeyDerivation : public KEncryptionKeyDerivation {
    K_CLASS(KEncryptionPBKDF2KeyDerivation, KEncryptionKeyDerivation)

    // Declares the five options and their classes, all required.
    void init();

    // CCKeyDerivationPBKDF over the options. Arguments that it refuses (a zero or negative key length or
    // round count, an empty salt) fail the assertion "Error deriving key".
    Ref<NSData> deriveKey() override;

    // A salt over 128 bytes fails the assertion "Passphrase salt is too long: %@", a pseudo-random
    // function outside the five names "Unknown algorithm: %@".
    void optionsStoreValidate(const Ref<KOptionsStore>& store) override;

    // Pseudo-random function name -> the service's number (kCCPRFHmacAlgSHA1 ...).
    static Ref<NSDictionary> pseudoRandomAlgorithms();

protected:
    KEncryptionPBKDF2KeyDerivation() = default;
    std::vector<Ref<NSString>> secretOptions() const override {
        return {KEncryptionPBKDF2KeyDerivationPassphraseOption};
    }
};
