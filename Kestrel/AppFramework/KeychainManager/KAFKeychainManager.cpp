/*
 * Stores and reads keychain items through queries built by newKeychainDictionaryForKeyAccountClass
 * from the item class, the generic attribute, the account and the configured service. The password
 * methods convert strings to and from UTF-8 and use the key as both the generic attribute and the
 * account. Reads go through copyData, which asks for one match or all matches and pulls out their
 * data. Writes go through setDataForKeyAccountClass. Every status other than success, and other
 * than item-not-found on reads, passes through assertStatusNoError, which logs it and fills the
 * caller's error.
 */
#include "Kestrel/AppFramework/KeychainManager/KAFKeychainManager.h"

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/Misc/KErrorDomain.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(KAFKeychainManager)

namespace {
// The string found at this key path, when there is one, becomes the service attribute of every
// query.
const Ref<NSString> kKeychainApplicationIdentifierKeyPath = ns("KAF.application.identifier");
// The level of the log line of a failed keychain call.
constexpr int kErrorLogLevel = 3;
}  // namespace

void KAFKeychainManager::initWithContext(const Ref<KAFContext>& context) {
    KAFContextComponent::initWithContext(context);
    KAFLogMethodCall(this, "initWithContext:");
}

bool KAFKeychainManager::setGenericPasswordForKey(const Ref<NSString>& password, const Ref<NSString>& key,
                                                  Ref<NSError>* error) {
    KAFLogMethodCall(this, "setGenericPassword:forKey:");
    // A nil password or key reports errSecParam through the same log-and-error path as a keychain
    // failure. It answers false without touching the keychain.
    if (!password || !key) return assertStatusNoError(errSecParam, error);
    // The key appears twice: its UTF-8 bytes as the generic attribute and the string itself as the
    // account. A read must pass the same key both ways, as genericPasswordForKey does.
    return setDataForKeyAccountClass(password->dataUsingEncoding(NSUTF8StringEncoding),
                                     key->dataUsingEncoding(NSUTF8StringEncoding), key, kSecClassGenericPassword,
                                     error);
}

Ref<NSString> KAFKeychainManager::genericPasswordForKey(const Ref<NSString>& key, Ref<NSError>* error) {
    KAFLogMethodCall(this, "genericPasswordForKey:");
    if (!key) {
        // The answer is ignored. The call is made only to log errSecParam and fill the error.
        assertStatusNoError(errSecParam, error);
        return nullptr;
    }
    Ref<NSData> data =
        dataForKeyAccountClass(key->dataUsingEncoding(NSUTF8StringEncoding), key, kSecClassGenericPassword, error);
    // nil data, whether there was no item or an error, gives nil without any decoding.
    return data ? NSString::stringWithData(data, NSUTF8StringEncoding) : nullptr;
}

Ref<NSData> KAFKeychainManager::dataForKeyAccountClass(const Ref<NSData>& key, const Ref<NSString>& account,
                                                       const Ref<NSString>& itemClass, Ref<NSError>* error) {
    KAFLogMethodCall(this, "dataForKey:account:class:");
    // A matched value that is not NSData also answers nil.
    return as<NSData>(copyData(key, account, itemClass, false, error));
}

Ref<NSArray> KAFKeychainManager::datasForKeyAccountClass(const Ref<NSData>& key, const Ref<NSString>& account,
                                                         const Ref<NSString>& itemClass, Ref<NSError>* error) {
    KAFLogMethodCall(this, "datasForKey:account:class:");
    // A result that is not an array answers nil. The empty array for item-not-found passes through
    // as empty.
    return as<NSArray>(copyData(key, account, itemClass, true, error));
}

Id KAFKeychainManager::copyData(const Ref<NSData>& key, const Ref<NSString>& account, const Ref<NSString>& itemClass,
                                bool all, Ref<NSError>* error) {
    // Cleared first, so a success or item-not-found leaves no error from an earlier call.
    if (error) *error = nullptr;
    Ref<NSMutableDictionary> query = newKeychainDictionaryForKeyAccountClass(key, account, itemClass);
    // With match limit one the result is a single item. With match limit all it is an array of
    // items.
    query->setObjectForKey(all ? kSecMatchLimitAll : kSecMatchLimitOne, kSecMatchLimit);
    // Data is requested together with attributes, so each item comes back as a dictionary, and
    // kSecValueData is read from it below.
    query->setObjectForKey(ns(true), kSecReturnData);
    query->setObjectForKey(ns(true), kSecReturnAttributes);
    query->setObjectForKey(ns(true), kSecReturnRef);
    query->setObjectForKey(ns(true), kSecReturnPersistentRef);
    Id result;
    OSStatus status = SecItemCopyMatching(query, &result);
    // Not found is not treated as an error: nothing is logged and the error stays nil. The caller
    // gets an empty array in all-mode and nil otherwise.
    if (status == errSecItemNotFound) return all ? Id(NSArray::array()) : nullptr;
    // Any other failure is logged and answers nil in both modes, which is how callers tell an
    // error from an empty result.
    if (!assertStatusNoError(status, error)) return nullptr;
    if (!all) {
        auto item = as<NSDictionary>(result);
        return item ? item->objectForKey(kSecValueData) : nullptr;
    }
    auto datas = NSMutableArray::array();
    // Entries that are not dictionaries, or that lack data, are skipped. The answer can therefore
    // hold fewer elements than the items matched.
    if (auto items = as<NSArray>(result)) {
        for (NSUInteger i = 0; i < items->count(); ++i) {
            if (auto item = as<NSDictionary>(items->objectAtIndex(i))) {
                if (Id data = item->objectForKey(kSecValueData)) datas->addObject(data);
            }
        }
    }
    return datas;
}

bool KAFKeychainManager::setDataForKeyAccountClass(const Ref<NSData>& data, const Ref<NSData>& key,
                                                   const Ref<NSString>& account, const Ref<NSString>& itemClass,
                                                   Ref<NSError>* error) {
    KAFLogMethodCall(this, "setData:forKey:account:class:");
    // Cleared first, so success leaves nil. The query built from key, account and class addresses
    // the item that SecItemUpdateOrAdd writes, and its status alone decides the answer.
    if (error) *error = nullptr;
    // In place: an item whose replacement fails keeps its old data.
    return assertStatusNoError(
        SecItemUpdateOrAdd(newKeychainDictionaryForKeyAccountClass(key, account, itemClass), data), error);
}

Ref<NSMutableDictionary> KAFKeychainManager::newKeychainDictionaryForKeyAccountClass(const Ref<NSData>& key,
                                                                                     const Ref<NSString>& account,
                                                                                     const Ref<NSString>& itemClass) {
    KAFLogMethodCall(this, "newKeychainDictionaryForKey:account:class:");
    auto query = NSMutableDictionary::dictionary();
    // Each nil argument leaves its attribute out, and the query then does not constrain it. For
    // example, a nil account matches items of every account under the same class and service.
    if (itemClass) query->setObjectForKey(itemClass, kSecClass);
    if (key) query->setObjectForKey(key, kSecAttrGeneric);
    if (account) query->setObjectForKey(account, kSecAttrAccount);
    Ref<KAFContext> ctx = context();
    // This needs both a context and a string setting. Without them the query has no service
    // attribute.
    if (auto service = ctx ? as<NSString>(ctx->config()->settingForKeyPath(kKeychainApplicationIdentifierKeyPath)) : nullptr) {
        query->setObjectForKey(service, kSecAttrService);
    }
    return query;
}

bool KAFKeychainManager::assertStatusNoError(OSStatus status, Ref<NSError>* error) {
    if (status == errSecSuccess) return true;
    // The status is written in decimal. The same text is used for the log line and for the error's
    // description.
    Ref<NSString> message = NSString::stringWithFormat("Error: %d", status);
    // Empty tags, so that the level after them is read.
    KAFLogMessage(this, message, NSArray::array(), ns(kErrorLogLevel));
    // The error's code is the raw keychain status, and its domain comes from
    // KErrorDomainForClassName for this class.
    if (error) {
        *error = NSError::errorWithDomain(KErrorDomainForClassName("KAFKeychainManager"), status,
                                          NSError::userInfoWithDescription(message));
    }
    return false;
}
