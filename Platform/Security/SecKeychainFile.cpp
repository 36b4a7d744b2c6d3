// The keychain's file: a binary property list of the items, read whole and written anew.
#include "Platform/Security/SecKeychainFile.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSString.h"

namespace sec_keychain {

namespace {

constexpr long long kFileVersion = 1;

}  // namespace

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

// Writes the whole file anew: a new file of mode 0600 beside the old one, then renamed over it.
OSStatus writeStore(const Store& store) {
    auto items = NSMutableArray::array();
    for (const Item& item : store.items) {
        auto entry = NSMutableDictionary::dictionary();
        if (item.service) entry->setObjectForKey(ns(*item.service), ns("service"));
        if (item.account) entry->setObjectForKey(ns(*item.account), ns("account"));
        if (item.generic) entry->setObjectForKey(NSData::dataWithVector(*item.generic), ns("generic"));
        entry->setObjectForKey(NSNumber::numberWithUnsignedLongLong(item.identifier), ns("ID"));
        entry->setObjectForKey(NSData::dataWithVector(item.nonce), ns("nonce"));
        entry->setObjectForKey(NSData::dataWithVector(item.sealed), ns("sealed"));
        items->addObject(entry);
    }
    auto root = NSMutableDictionary::dictionary();
    root->setObjectForKey(NSNumber::numberWithLongLong(kFileVersion), ns("version"));
    root->setObjectForKey(NSNumber::numberWithUnsignedLongLong(store.nextIdentifier), ns("nextID"));
    root->setObjectForKey(items, ns("items"));
    Ref<NSError> error;
    Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList(root, NSPropertyListBinaryFormat_v1_0, &error);
    if (!data) return errSecIO;

    const std::string path = SecKeychainPath()->utf8();
    std::error_code ignored;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
    std::string temporary = path + ".XXXXXX";
    int fd = ::mkstemp(temporary.data());  // mode 0600
    if (fd < 0) return errSecIO;
    bool good = writeAll(fd, data->bytes(), data->length()) && ::fsync(fd) == 0;
    good = ::close(fd) == 0 && good;
    if (!good || ::rename(temporary.c_str(), path.c_str()) != 0) {
        ::unlink(temporary.c_str());
        return errSecIO;
    }
    return errSecSuccess;
}

}  // namespace sec_keychain
