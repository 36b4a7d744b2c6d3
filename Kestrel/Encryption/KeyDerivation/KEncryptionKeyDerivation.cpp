/*
 * This is the base deriver. init creates an options store with the deriver as its delegate.
 * derivedKey checks the store's options and then runs the subclass's deriveKey. description masks
 * whatever options the subclass lists as secret.
 */
#include "Kestrel/Encryption/KeyDerivation/KEncryptionKeyDerivation.h"

#include "Kestrel/Encryption/KEncryptionDescription.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(KEncryptionKeyDerivation)

void KEncryptionKeyDerivation::init() {
    optionsStore_ = KOptionsStore::store();
    // The deriver owns the store, so the store points back to it only weakly.
    optionsStore_->setDelegate(weakSelf<KEncryptionKeyDerivation>());
}

Ref<NSData> KEncryptionKeyDerivation::derivedKey() {
    // Validation runs before every derivation, so deriveKey can rely on the options being checked.
    optionsStore_->validate();
    return deriveKey();
}

Ref<NSData> KEncryptionKeyDerivation::deriveKey() {
    KAbstractMethodException::exceptionWithMethod("deriveKey", classObject(), this, nullptr).raise();
}

Ref<NSString> KEncryptionKeyDerivation::description() const {
    // optionsStore_ is nil until init runs, and no options are passed in that case.
    return KEncryptionDescriptionMaskingOptions(
        NSObject::description(), optionsStore_ ? optionsStore_->options() : nullptr, secretOptions());
}
