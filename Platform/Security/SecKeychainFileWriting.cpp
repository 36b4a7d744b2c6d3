// Writing the keychain's file: the items as a binary property list, into a new file of mode 0600 that
// replaces the old one.
#include "Platform/Security/SecKeychainFile.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSString.h"

namespace sec_keychain {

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
