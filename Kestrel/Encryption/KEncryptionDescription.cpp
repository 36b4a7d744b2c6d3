/*
 * Copies the options into a fresh dictionary. A value whose key equals any of the secret names
 * becomes the literal "<masked>". The copy is then formatted after the inherited description.
 */
#include "Kestrel/Encryption/KEncryptionDescription.h"

#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSString.h"

Ref<NSString> KEncryptionDescriptionMaskingOptions(const Ref<NSString>& inheritedDescription,
                                                   const Ref<NSDictionary>& options,
                                                   const std::vector<Ref<NSString>>& secretOptions) {
    auto shown = NSMutableDictionary::dictionary();
    if (options) {
        for (const auto& [name, value] : *options) {
            bool secret = false;
            // Names are compared with isEqual, so a secret name matches by string value, not
            // identity.
            for (const Ref<NSString>& s : secretOptions) secret = secret || s->isEqual(name);
            shown->setObjectForKey(secret ? Id(ns("<masked>")) : value, name);
        }
    }
    return NSString::stringWithFormat("%@ (%@)", inheritedDescription, shown);
}
