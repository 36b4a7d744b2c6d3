// The keychain's file: a binary property list of the items, read whole. SecKeychainFileWriting.cpp writes it
// anew.
#include "Platform/Security/SecKeychainFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <optional>
#include <string>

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
// "ID", "nonce", "sealed"}, ...]}. Anything else is errSecDecode.
OSStatus decodeStore(const Ref<NSData>& data, Store& store) {
    Ref<NSError> error;
    auto root = as<NSDictionary>(
        NSPropertyListSerialization::propertyListWithData(data, NSPropertyListImmutable, nullptr, &error));
    if (!root) return errSecDecode;
    std::optional<unsigned long long> version = counter(root->objectForKey("version"));
    std::optional<unsigned long long> next = counter(root->objectForKey("nextID"));
    auto items = as<NSArray>(root->objectForKey("items"));
    if (!version || *version != kFileVersion || !next || !items) return errSecDecode;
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

// Reads the file; a missing file is an empty keychain. A file that is not a keychain file stays as it is.
OSStatus readStore(Store& store) {
    const std::string path = SecKeychainPath()->utf8();
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) return errno == ENOENT ? errSecSuccess : errSecIO;
    Ref<NSData> data = NSData::dataWithContentsOfFile(ns(path));
    if (!data) return errSecIO;
    OSStatus status = decodeStore(data, store);
    if (status != errSecSuccess) NSLog("The keychain file %s is not a keychain; it is left as it is", path.c_str());
    return status;
}

}  // namespace sec_keychain
