#pragma once
// The keychain's generic-password items: add, copy the one or every matching item, update, delete. The
// items live in one file of the application's Library ("keychain.plist", mode 0600). Each item's attributes
// (service, account, generic data) are kept as they are, and its secret is sealed with AES-256-GCM
// under the keychain key, with the attributes as associated data, so that a secret neither reads in the
// clear nor moves to another item unnoticed. The key is a setting: the environment variable
// "KESTREL_KEYCHAIN_KEY" or else the Info.plist key "KeychainEncryptionKey" (64 hexadecimal characters);
// with neither, a key file of the keychain's own ("keychain.key" in the Library, 32 random bytes, mode
// 0600), made on first use.
//
// A query is a dictionary of the constants below:
//   kSecClass                          kSecClassGenericPassword (the only class kept)
//   kSecAttrService, kSecAttrAccount   text; kSecAttrGeneric: data. An item matches when every attribute
//                                      that the query names is equal.
//   kSecValueData                      the secret (data), for SecItemAdd
//   kSecReturnData, kSecReturnAttributes, kSecReturnPersistentRef, kSecReturnRef   flags (NSNumber)
//   kSecMatchLimit                     kSecMatchLimitOne (the default) or kSecMatchLimitAll
// A copy that asks only for the data answers NSData (an array of them with kSecMatchLimitAll); one that
// asks for more answers a dictionary per item with its attributes, kSecValueData and
// kSecValuePersistentRef. Generic passwords have no object reference: kSecReturnRef adds nothing.

#include <cstdint>

#include "Platform/Foundation/FoundationFwd.h"

using OSStatus = int32_t;

enum : OSStatus {
    errSecSuccess = 0,
    errSecParam = -50,              // a query or attribute that the keychain does not take
    errSecIO = -36,                 // the keychain file cannot be read or written
    errSecNotAvailable = -25291,    // no keychain key: the setting is not a key, or the key file is bad
    errSecAuthFailed = -25293,      // a secret does not open under the key (another key, or altered)
    errSecDuplicateItem = -25299,   // an item with that service and account exists
    errSecItemNotFound = -25300,    // nothing matches
    errSecDecode = -26275,          // the keychain file is not one (it is left as it is)
};

extern const Ref<NSString> kSecClass;
extern const Ref<NSString> kSecClassGenericPassword;
extern const Ref<NSString> kSecAttrService;
extern const Ref<NSString> kSecAttrAccount;
extern const Ref<NSString> kSecAttrGeneric;
extern const Ref<NSString> kSecValueData;
extern const Ref<NSString> kSecValuePersistentRef;
extern const Ref<NSString> kSecReturnData;
extern const Ref<NSString> kSecReturnAttributes;
extern const Ref<NSString> kSecReturnRef;
extern const Ref<NSString> kSecReturnPersistentRef;
extern const Ref<NSString> kSecMatchLimit;
extern const Ref<NSString> kSecMatchLimitOne;
extern const Ref<NSString> kSecMatchLimitAll;

// Adds the item; result (may be null) is set to nil.
OSStatus SecItemAdd(const Ref<NSDictionary>& attributes, Id* result);
// Finds the matching item or items and sets result (may be null) to what the query asks for.
OSStatus SecItemCopyMatching(const Ref<NSDictionary>& query, Id* result);
// Gives every matching item the attributes to update, in place: only kSecValueData, the new secret, is
// taken (any other entry is errSecParam). Nothing matching is errSecItemNotFound; on any failure the items
// stay as they were.
OSStatus SecItemUpdate(const Ref<NSDictionary>& query, const Ref<NSDictionary>& attributesToUpdate);
// Deletes every matching item.
OSStatus SecItemDelete(const Ref<NSDictionary>& query);
// Replaces the secret of the matching items in place, or adds one item of the query's attributes with it
// when none matches: a failed replacement keeps the old secret, where a delete before an add would lose it.
OSStatus SecItemUpdateOrAdd(const Ref<NSDictionary>& query, const Ref<NSData>& secret);

// The keychain file and the key file (in the application's Library).
Ref<NSString> SecKeychainPath();
Ref<NSString> SecKeychainKeyPath();
