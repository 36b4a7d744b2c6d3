#pragma once
// The option-driven deriver of keys. The class is abstract; KEncryptionPBKDF2KeyDerivation derives a key
// from a passphrase with PBKDF2. derivedKey checks the options (raising KInvalidArgumentException for
// missing or wrong ones) and derives anew on every call.

#include "Kestrel/Misc/KOptionsStore.h"
#include "Platform/Foundation/NSObject.h"

class KEncryptionKeyDerivation : public NSObject, public KOptionsOwner, public KOptionsStoreDelegate {
    K_CLASS(KEncryptionKeyDerivation, NSObject)

    // Creates the options store with the deriver as its delegate; the base declares no option.
    void init();

    Ref<NSData> derivedKey();
    // What a deriver provides; the base raises KAbstractMethodException.
    virtual Ref<NSData> deriveKey();

    // "<inherited description> (<options>)", secret options masked.
    Ref<NSString> description() const override;

protected:
    KEncryptionKeyDerivation() = default;
    const Ref<KOptionsStore>& optionsStore() const override { return optionsStore_; }
    // The options whose values a description must not show.
    virtual std::vector<Ref<NSString>> secretOptions() const { return {}; }

private:
    Ref<KOptionsStore> optionsStore_;
};
