// The merge of a remote configuration: what the application's server sends is checked against the
// configuration that shipped with the application before any of it is merged.
#include <string>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/Config/KAFConfigSyntax.h"
#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Kestrel/Misc/KDictionaryFastAccessor.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"

namespace {

// The kind by which a remote value is compared with the shipped one. Booleans and numbers are one kind:
// JSON and property lists disagree on them.
std::string kindOf(const Id& value) {
    if (value->isKindOf<NSDictionary>()) return "dictionary";
    if (value->isKindOf<NSArray>()) return "array";
    if (value->isKindOf<NSString>()) return "string";
    if (value->isKindOf<NSNumber>()) return "number";
    if (value->isKindOf<NSDate>()) return "date";
    if (value->isKindOf<NSData>()) return "data";
    if (value->isKindOf<NSNull>()) return "null";
    return value->className()->utf8();
}

// Whether the entry would weaken the transport's security: certificate validation switched off (any
// value that does not read YES), or a proxy set ("proxyHost", "proxyPort", "proxyType" and their
// credentials), which could send the application's traffic through the server's choice of host.
bool weakensTransportSecurity(const Ref<NSString>& key, const Id& value) {
    if (key->hasPrefix("proxy")) return true;
    if (!key->isEqualToString("validatesSecureCertificate")) return false;
    if (auto number = as<NSNumber>(value)) return !number->boolValue();
    if (auto text = as<NSString>(value)) return !text->boolValue();
    return true;
}

// Whether a remote "class" setting names a class the program can make in place of the shipped one: a
// registered class, and where the shipped configuration names a class at the same path, that class or one
// of its subclasses. The settings that name classes (interfaces, controllers, animations, providers) are
// made without a fallback, so any other name would end the launch.
bool isAcceptableClassName(const Ref<NSString>& name, const Id& shipped) {
    Class remote = NSClassFromString(name);
    if (!remote) return false;
    auto shippedName = as<NSString>(shipped);
    Class original = shippedName ? NSClassFromString(shippedName) : nullptr;
    return !original || remote->isSubclassOfClass(original);
}

std::string childPath(const std::string& path, const std::string& name) {
    return path.empty() ? name : path + std::string(kaf_config::kSeparator) + name;
}

Id checkedValue(const Id& value, const Id& shipped, const std::string& path);
Ref<NSMutableArray> checkedArray(const Ref<NSArray>& remote, const std::string& path);

// The remote dictionary without the entries that are dropped; the shipped dictionary at the same path
// (nil where the shipped configuration has none) gives the kinds.
Ref<NSMutableDictionary> checkedDictionary(const Ref<NSDictionary>& remote, const Ref<NSDictionary>& shipped,
                                           const std::string& path) {
    auto checked = NSMutableDictionary::dictionaryWithCapacity(remote->count());
    for (const auto& [key, value] : *remote) {
        std::string keyPath = childPath(path, key->description()->utf8());
        if (auto name = as<NSString>(key); name && weakensTransportSecurity(name, value)) {
            NSLog("Configuration: the remote setting %s would weaken the transport's security; it is not merged",
                  keyPath.c_str());
            continue;
        }
        Id shippedValue = shipped ? shipped->objectForKey(key) : nullptr;
        auto className = as<NSString>(value);
        if (className && key->isEqual(ns("class")) && !isAcceptableClassName(className, shippedValue)) {
            NSLog("Configuration: the remote setting %s names no class that can stand in for the shipped one; it "
                  "is not merged",
                  keyPath.c_str());
            continue;
        }
        if (Id kept = checkedValue(value, shippedValue, keyPath)) {
            checked->setObjectForKey(kept, key);
        }
    }
    return checked;
}

// An array replaces the shipped one as a whole; the descriptions in it are still cleared of settings that
// weaken the transport's security.
Ref<NSMutableArray> checkedArray(const Ref<NSArray>& remote, const std::string& path) {
    auto checked = NSMutableArray::arrayWithCapacity(remote->count());
    NSUInteger index = 0;
    for (const Id& element : *remote) {
        std::string elementPath = childPath(path, std::to_string(index++));
        if (auto dictionary = as<NSDictionary>(element)) {
            checked->addObject(checkedDictionary(dictionary, nullptr, elementPath));
        } else if (auto array = as<NSArray>(element)) {
            checked->addObject(checkedArray(array, elementPath));
        } else {
            checked->addObject(element);
        }
    }
    return checked;
}

// The value to merge at the path, or nil when it is dropped.
Id checkedValue(const Id& value, const Id& shipped, const std::string& path) {
    if (shipped) {
        std::string remoteKind = kindOf(value);
        std::string shippedKind = kindOf(shipped);
        if (remoteKind != shippedKind) {
            NSLog("Configuration: the remote value at %s is a %s where the shipped configuration has a %s; it is "
                  "not merged",
                  path.c_str(), remoteKind.c_str(), shippedKind.c_str());
            return nullptr;
        }
    }
    if (auto dictionary = as<NSDictionary>(value)) {
        // An empty dictionary replaces what it merges into. Over shipped settings it would take away values
        // that the application reads without a fallback, so it replaces only what the server added itself.
        auto shippedDictionary = as<NSDictionary>(shipped);
        if (dictionary->count() == 0 && shippedDictionary && shippedDictionary->count() > 0) {
            NSLog("Configuration: the remote value at %s is an empty dictionary that would remove the shipped "
                  "settings; it is not merged",
                  path.c_str());
            return nullptr;
        }
        Ref<NSMutableDictionary> checked = checkedDictionary(dictionary, shippedDictionary, path);
        // A dictionary whose every entry was dropped merges nothing; merged empty, it would replace the
        // shipped one.
        if (checked->count() == 0 && dictionary->count() > 0) return nullptr;
        return checked;
    }
    if (auto array = as<NSArray>(value)) return checkedArray(array, path);
    return value;
}

}  // namespace

void KAFConfig::mergeWithConfigInDictionary(const Ref<NSDictionary>& dictionary) {
    Ref<KDictionaryFastAccessor> accessor = fileDictionaryAccessor();
    if (!dictionary) return;
    Ref<NSDictionary> checked = checkedDictionary(dictionary, shippedConfiguration_, "");
    auto merged = as<NSMutableDictionary>(dictionaryAfterMergingWithDictionary(accessor->dictionary(),
                                                                              copyDeepMutable(checked)));
    if (merged) accessor->setDictionary(merged);
}
