// The keychain's file: a binary property list of the items, read whole as a kept file (KeptFile.h).
// SecKeychainFileWriting.cpp writes it anew.
#include "Platform/Security/SecKeychainFile.h"

#include <optional>
#include <string>

#include "Platform/Foundation/KeptFile.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSString.h"

namespace sec_keychain {

Bytes bytesOf(const Ref<NSData>& data) { return data->vector(); }

std::optional<unsigned long long> counter(const Id& value) {
    auto number = as<NSNumber>(value);
    if (!number || number->isBoolean() || number->doubleValue() < 0 ||
        number->doubleValue() != static_cast<double>(number->unsignedLongLongValue())) {
        return std::nullopt;
    }
    return number->unsignedLongLongValue();
}

// The file's property list: {"version": 1, "nextID": n, "items": [{"service", "account", "generic",
// "ID", "nonce", "sealed"}, ...]}. Anything else is errSecDecode; `otherVersion` tells a keychain of
// another version of the format from a damaged file.
OSStatus decodeStore(const Ref<NSData>& data, Store& store, bool& otherVersion) {
    otherVersion = false;
    Ref<NSError> error;
    auto root = as<NSDictionary>(
        NSPropertyListSerialization::propertyListWithData(data, NSPropertyListImmutable, nullptr, &error));
    if (!root) return errSecDecode;
    std::optional<unsigned long long> version = counter(root->objectForKey("version"));
    std::optional<unsigned long long> next = counter(root->objectForKey("nextID"));
    auto items = as<NSArray>(root->objectForKey("items"));
    if (version && *version != kFileVersion) {
        otherVersion = true;
        return errSecDecode;
    }
    if (!version || !next || !items) return errSecDecode;
    store.nextIdentifier = *next;
    store.items.clear();
    for (NSUInteger i = 0; i < items->count(); ++i) {
        auto entry = as<NSDictionary>(items->objectAtIndex(i));
        if (!entry) return errSecDecode;
        Item item;
        Id service = entry->objectForKey("service"), account = entry->objectForKey("account"),
           generic = entry->objectForKey("generic");
        if (service && !as<NSString>(service)) return errSecDecode;
        if (account && !as<NSString>(account)) return errSecDecode;
        if (generic && !as<NSData>(generic)) return errSecDecode;
        if (service) item.service = as<NSString>(service)->utf8();
        if (account) item.account = as<NSString>(account)->utf8();
        if (generic) item.generic = bytesOf(as<NSData>(generic));
        std::optional<unsigned long long> identifier = counter(entry->objectForKey("ID"));
        auto nonce = as<NSData>(entry->objectForKey("nonce"));
        auto sealed = as<NSData>(entry->objectForKey("sealed"));
        if (!identifier || *identifier >= store.nextIdentifier || !nonce || nonce->length() != kNonceSize ||
            !sealed || sealed->length() < kTagSize) {
            return errSecDecode;
        }
        item.identifier = *identifier;
        item.nonce = bytesOf(nonce);
        item.sealed = bytesOf(sealed);
        store.items.push_back(std::move(item));
    }
    return errSecSuccess;
}

KeptFile keychainFile() { return KeptFile(SecKeychainPath()->utf8(), kKeychainFileLimit, "The keychain"); }

// Reads the file; a missing file is an empty keychain, one that the system cannot read now fails the call
// (errSecIO: it is not replaced unread). A keychain of another version of the format stays as it is
// (errSecDecode: it is not this keychain's to replace); anything else that is not a keychain is set aside,
// and the keychain starts empty.
OSStatus readStore(Store& store) {
    KeptFile file = keychainFile();
    bool unavailable = false;
    Ref<NSData> data = file.read(&unavailable);
    if (!data) return unavailable ? errSecIO : errSecSuccess;
    bool otherVersion = false;
    OSStatus status = decodeStore(data, store, otherVersion);
    if (status == errSecSuccess) return status;
    if (otherVersion) {
        NSLog("The keychain file %s is of another version of the format; it is left as it is", file.path());
        return status;
    }
    store = Store();
    file.setAside("it is not a keychain");
    return errSecSuccess;
}

}  // namespace sec_keychain
