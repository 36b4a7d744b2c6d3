/*
 * Implements the generic-password keychain calls over one sealed store file. Each call reads its
 * query into a Match, takes the keychain mutex, reads the whole store, works on the matching items
 * and, when it changes anything, writes the whole store back. Secrets are sealed and opened with
 * the keychain key from sec_keychain, which is fetched only when a secret has to be sealed or
 * opened and is overwritten with zeros once that is done. Holding the mutex across the read,
 * change and write means two calls in this process cannot both pass the duplicate check and both
 * add. A copy answers data, a dictionary or an array, according to its return flags and match
 * limit.
 */
#include "Platform/Security/SecItem.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Security/SecKeychainFile.h"
#include "Platform/Security/SecurityPlaces.h"
#include "Platform/System/ApplicationHome.h"

// Each key is a plain string equal to its own name, and callers build their query dictionaries
// from these constants.
const Ref<NSString> kSecClass = ns("kSecClass");
const Ref<NSString> kSecClassGenericPassword = ns("kSecClassGenericPassword");
const Ref<NSString> kSecAttrService = ns("kSecAttrService");
const Ref<NSString> kSecAttrAccount = ns("kSecAttrAccount");
const Ref<NSString> kSecAttrGeneric = ns("kSecAttrGeneric");
const Ref<NSString> kSecValueData = ns("kSecValueData");
const Ref<NSString> kSecValuePersistentRef = ns("kSecValuePersistentRef");
const Ref<NSString> kSecReturnData = ns("kSecReturnData");
const Ref<NSString> kSecReturnAttributes = ns("kSecReturnAttributes");
const Ref<NSString> kSecReturnRef = ns("kSecReturnRef");
const Ref<NSString> kSecReturnPersistentRef = ns("kSecReturnPersistentRef");
const Ref<NSString> kSecMatchLimit = ns("kSecMatchLimit");
const Ref<NSString> kSecMatchLimitOne = ns("kSecMatchLimitOne");
const Ref<NSString> kSecMatchLimitAll = ns("kSecMatchLimitAll");

using namespace sec_keychain;

namespace {

// The attributes that a query names; each must be equal for an item to match.
struct Match {
    // An attribute the query leaves out stays empty and matches every item.
    std::optional<std::string> service;
    std::optional<std::string> account;
    std::optional<Bytes> generic;

    // These are std::optional comparisons: an item without an account does not equal a query that
    // names one.
    bool matches(const Item& item) const {
        return (!service || item.service == service) && (!account || item.account == account) &&
               (!generic || item.generic == generic);
    }
};

// The class (which must be the generic password) and the attributes of a query or of a new item.
OSStatus readMatch(const Ref<NSDictionary>& query, Match& match) {
    // A missing query, a missing or different class, or an attribute of the wrong kind is
    // errSecParam. Other keys are not checked here.
    if (!query) return errSecParam;
    auto itemClass = as<NSString>(query->objectForKey(kSecClass));
    if (!itemClass || !itemClass->isEqualToString(kSecClassGenericPassword)) return errSecParam;
    Id service = query->objectForKey(kSecAttrService), account = query->objectForKey(kSecAttrAccount),
       generic = query->objectForKey(kSecAttrGeneric);
    if ((service && !as<NSString>(service)) || (account && !as<NSString>(account)) ||
        (generic && !as<NSData>(generic))) {
        return errSecParam;
    }
    // Texts are kept as their UTF-8 bytes, so matching compares them byte for byte, as it does
    // generic data.
    if (service) match.service = as<NSString>(service)->utf8();
    if (account) match.account = as<NSString>(account)->utf8();
    if (generic) match.generic = as<NSData>(generic)->vector();
    return errSecSuccess;
}

// A flag is on only when its value is an NSNumber whose boolValue is true. A missing key or
// another kind of object counts as off.
bool flag(const Ref<NSDictionary>& query, const Ref<NSString>& key) {
    auto number = as<NSNumber>(query->objectForKey(key));
    return number && number->boolValue();
}

// The item's 64-bit identifier is written most significant byte first: identifier 258 gives the
// bytes 00 00 00 00 00 00 01 02.
Ref<NSData> persistentReference(const Item& item) {
    uint8_t bytes[8];
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<uint8_t>(item.identifier >> (56 - 8 * i));
    return NSData::dataWithBytes(bytes, sizeof bytes);
}

}  // namespace

// The keychain's file and the key that seals it, kept for the program's own use.
constexpr ApplicationHome::KeptPlace kKeychainFile("Library/keychain.plist");
constexpr ApplicationHome::KeptPlace kKeychainKeyFile("Library/keychain.key");

Ref<NSString> SecKeychainPath() { return ns(kKeychainFile.path()); }

Ref<NSString> SecKeychainKeyPath() { return ns(kKeychainKeyFile.path()); }

OSStatus SecItemAdd(const Ref<NSDictionary>& attributes, Id* result) {
    // The result is cleared first and never set, so it is nil on every return.
    if (result) *result = nullptr;
    Match match;
    if (OSStatus status = readMatch(attributes, match); status != errSecSuccess) return status;
    auto secret = as<NSData>(attributes->objectForKey(kSecValueData));
    if (!secret) return errSecParam;
    std::lock_guard lock(keychainMutex());
    Store store;
    if (OSStatus status = readStore(store); status != errSecSuccess) return status;
    // The duplicate check compares only service and account as optionals. Two items that differ
    // only in generic data clash, and so do two items with the same service and no account.
    for (const Item& item : store.items) {
        if (item.service == match.service && item.account == match.account) return errSecDuplicateItem;
    }
    Bytes key;
    if (OSStatus status = keychainKey(key); status != errSecSuccess) return status;
    Item item;
    item.service = match.service;
    item.account = match.account;
    item.generic = match.generic;
    // Identifiers come from a counter saved with the store that deletes never lower, so no two
    // stored items share a persistent reference.
    item.identifier = store.nextIdentifier++;
    // The item's attributes are filled in before sealing because the seal binds the secret to
    // them.
    OSStatus status = seal(item, secret->vector(), key);
    // The key is overwritten as soon as sealing ends, before either return.
    std::fill(key.begin(), key.end(), 0);
    if (status != errSecSuccess) return status;
    store.items.push_back(std::move(item));
    // Nothing reaches the disk before writeStore, so an error earlier leaves the file unchanged.
    return writeStore(store);
}

OSStatus SecItemCopyMatching(const Ref<NSDictionary>& query, Id* result) {
    if (result) *result = nullptr;
    Match match;
    if (OSStatus status = readMatch(query, match); status != errSecSuccess) return status;
    Id limit = query->objectForKey(kSecMatchLimit);
    // A limit that is neither constant is errSecParam. No limit means one item.
    if (limit && !limit->isEqual(kSecMatchLimitOne) && !limit->isEqual(kSecMatchLimitAll)) return errSecParam;
    bool all = limit && limit->isEqual(kSecMatchLimitAll);
    bool wantData = flag(query, kSecReturnData), wantAttributes = flag(query, kSecReturnAttributes),
         wantPersistent = flag(query, kSecReturnPersistentRef);

    std::lock_guard lock(keychainMutex());
    Store store;
    if (OSStatus status = readStore(store); status != errSecSuccess) return status;
    // Items are taken in store order, and without kSecMatchLimitAll the first match ends the
    // search.
    std::vector<const Item*> found;
    for (const Item& item : store.items) {
        if (!match.matches(item)) continue;
        found.push_back(&item);
        if (!all) break;
    }
    if (found.empty()) return errSecItemNotFound;

    Bytes key;
    // The key is fetched only when data is asked for, so a query for attributes or references
    // alone works without it.
    if (wantData) {
        if (OSStatus status = keychainKey(key); status != errSecSuccess) return status;
    }
    auto answers = NSMutableArray::array();
    for (const Item* item : found) {
        Ref<NSData> data;
        if (wantData) {
            Bytes secret;
            // One secret that does not open fails the whole copy, and nothing is returned.
            if (OSStatus status = openSealed(*item, key, secret); status != errSecSuccess) {
                std::fill(key.begin(), key.end(), 0);
                return status;
            }
            data = NSData::dataWithVector(std::move(secret));
        }
        // When only data is asked for, the answer is the bare NSData. A query with no return flags
        // collects nothing, still succeeds and leaves result nil.
        if (!wantAttributes && !wantPersistent) {
            if (data) answers->addObject(data);
            continue;
        }
        auto entry = NSMutableDictionary::dictionary();
        if (wantAttributes) {
            entry->setObjectForKey(kSecClassGenericPassword, kSecClass);
            if (item->service) entry->setObjectForKey(ns(*item->service), kSecAttrService);
            if (item->account) entry->setObjectForKey(ns(*item->account), kSecAttrAccount);
            if (item->generic) entry->setObjectForKey(NSData::dataWithVector(*item->generic), kSecAttrGeneric);
        }
        if (data) entry->setObjectForKey(data, kSecValueData);
        if (wantPersistent) entry->setObjectForKey(persistentReference(*item), kSecValuePersistentRef);
        answers->addObject(entry);
    }
    std::fill(key.begin(), key.end(), 0);
    // kSecMatchLimitAll answers the array even when it holds a single entry, and any other limit
    // answers the single entry itself. An empty array leaves result nil.
    if (result && answers->count() > 0) *result = all ? Id(answers) : answers->objectAtIndex(0);
    return errSecSuccess;
}

OSStatus SecItemUpdate(const Ref<NSDictionary>& query, const Ref<NSDictionary>& attributesToUpdate) {
    Match match;
    if (OSStatus status = readMatch(query, match); status != errSecSuccess) return status;
    auto secret = attributesToUpdate ? as<NSData>(attributesToUpdate->objectForKey(kSecValueData)) : nullptr;
    // The update dictionary must hold exactly one entry, kSecValueData. Adding kSecAttrAccount,
    // for example, makes the count 2, which gives errSecParam.
    if (!secret || attributesToUpdate->count() != 1) return errSecParam;
    std::lock_guard lock(keychainMutex());
    Store store;
    if (OSStatus status = readStore(store); status != errSecSuccess) return status;
    std::vector<Item*> found;
    // Unlike a copy, an update changes every matching item, whatever match limit the query holds.
    for (Item& item : store.items) {
        if (match.matches(item)) found.push_back(&item);
    }
    if (found.empty()) return errSecItemNotFound;
    Bytes key;
    if (OSStatus status = keychainKey(key); status != errSecSuccess) return status;
    OSStatus status = errSecSuccess;
    for (Item* item : found) {
        // Items are resealed only in the copy read into memory, and the first failure ends the
        // loop.
        status = seal(*item, secret->vector(), key);
        if (status != errSecSuccess) break;
    }
    std::fill(key.begin(), key.end(), 0);
    // The file is written whole and atomically, or not at all.
    return status == errSecSuccess ? writeStore(store) : status;
}

OSStatus SecItemUpdateOrAdd(const Ref<NSDictionary>& query, const Ref<NSData>& secret) {
    if (!secret) return errSecParam;
    // Only errSecItemNotFound leads to an add. Any other status, including errSecParam for a bad
    // query, is returned as it is.
    OSStatus status = SecItemUpdate(query, nsdict({{kSecValueData, secret}}));
    if (status != errSecItemNotFound) return status;
    // The new item takes the query's own attributes plus the secret. Other keys, such as
    // kSecMatchLimit, are carried along and ignored by SecItemAdd.
    auto attributes = NSMutableDictionary::dictionaryWithDictionary(query);
    attributes->setObjectForKey(secret, kSecValueData);
    return SecItemAdd(attributes, nullptr);
}

OSStatus SecItemDelete(const Ref<NSDictionary>& query) {
    Match match;
    if (OSStatus status = readMatch(query, match); status != errSecSuccess) return status;
    std::lock_guard lock(keychainMutex());
    Store store;
    if (OSStatus status = readStore(store); status != errSecSuccess) return status;
    size_t before = store.items.size();
    // Every matching item is removed, whatever limit is set, so a query that names only the class
    // deletes all items.
    std::erase_if(store.items, [&match](const Item& item) { return match.matches(item); });
    // Comparing the sizes tells whether anything matched without a second pass, and when nothing
    // did, the file is not rewritten.
    if (store.items.size() == before) return errSecItemNotFound;
    return writeStore(store);
}
