#pragma once
// The keychain manager component ("keychainManager"): the application's generic-password items in the
// platform's keychain. An item is addressed by a query of four attributes: the item class, the generic
// attribute and the account (both the key) and the service, which is the configuration's
// "KAF.application.identifier". A keychain status other than success and item-not-found is logged
// ("Error: %d") and answered as an error in the domain "com.kestrel.KAFKeychainManager" whose code is the
// status; item-not-found answers nil or an empty array without an error.

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Security/SecItem.h"

class KAFKeychainManager : public KAFContextComponent {
    K_CLASS(KAFKeychainManager, KAFContextComponent)

    static Ref<NSString> componentName() { return ns("keychainManager"); }
    void initWithContext(const Ref<KAFContext>& context) override;

    // Stores the password's UTF-8 bytes under the key (generic attribute and account), replacing an item
    // that is there. Answers whether it was stored; a nil password or key is the error errSecParam.
    bool setGenericPasswordForKey(const Ref<NSString>& password, const Ref<NSString>& key,
                                  Ref<NSError>* error = nullptr);
    // The stored text; nil when there is none (or on an error: a nil key is errSecParam).
    Ref<NSString> genericPasswordForKey(const Ref<NSString>& key, Ref<NSError>* error = nullptr);

    // The one matching item's data; nil when none matches (or on an error).
    Ref<NSData> dataForKeyAccountClass(const Ref<NSData>& key, const Ref<NSString>& account,
                                       const Ref<NSString>& itemClass, Ref<NSError>* error = nullptr);
    // The data of every matching item in the keychain's order; empty when none matches, nil on an error.
    Ref<NSArray> datasForKeyAccountClass(const Ref<NSData>& key, const Ref<NSString>& account,
                                         const Ref<NSString>& itemClass, Ref<NSError>* error = nullptr);
    // Replaces the matching item's data in place when there is one (on a failure it keeps its old data),
    // else adds a new item with the data.
    bool setDataForKeyAccountClass(const Ref<NSData>& data, const Ref<NSData>& key, const Ref<NSString>& account,
                                   const Ref<NSString>& itemClass, Ref<NSError>* error = nullptr);
    // The query of the item (owned by the caller).
    Ref<NSMutableDictionary> newKeychainDictionaryForKeyAccountClass(const Ref<NSData>& key,
                                                                     const Ref<NSString>& account,
                                                                     const Ref<NSString>& itemClass);
    // Whether the status is success; any other status is logged ("Error: %d") and set as the error.
    bool assertStatusNoError(OSStatus status, Ref<NSError>* error);

protected:
    KAFKeychainManager() = default;

private:
    // Copies the matching items' data: the first match, or all of them.
    Id copyData(const Ref<NSData>& key, const Ref<NSString>& account, const Ref<NSString>& itemClass, bool all,
                Ref<NSError>* error);
};
