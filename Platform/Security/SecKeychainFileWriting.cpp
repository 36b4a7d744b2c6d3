// Writing the keychain's file: the items as a binary property list, into a new file of mode 0600 that
// replaces the old one.
#include "Platform/Security/SecKeychainFile.h"

#include "Platform/Foundation/KeptFile.h"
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
    return keychainFile().write(data, 0600) ? errSecSuccess : errSecIO;
}

}  // namespace sec_keychain
