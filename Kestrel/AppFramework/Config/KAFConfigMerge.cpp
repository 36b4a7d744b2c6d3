// The merge of a remote configuration: what the application's server sends is checked against the
// configuration that shipped with the application before any of it is merged.
#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/Config/KAFConfigSyntax.h"
#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Kestrel/Misc/KDictionaryFastAccessor.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/System/ResourceBudget.h"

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

// Whether the entry names a method that the program calls: the callbacks of a request or a request queue
// ("didFinishSelector", "requestDidFailSelector", "queueDidFinishSelector", ... every key that ends in
// "Selector") and a bar button's action. A request that the server sent to another of the delegate's
// methods would lose its answer. The actions of alerts' buttons and of the upgrade ("openURL", "none",
// "showStoreProduct") choose among the actions that the program defines: they are data, and merge.
bool namesMethod(const Ref<NSString>& key, const std::string& holderPath) {
    constexpr std::string_view kSelectorSuffix = "Selector";
    constexpr std::string_view kBarButtonItem = "barButtonItem";
    const std::string& name = key->utf8();
    if (name.size() > kSelectorSuffix.size() && name.ends_with(kSelectorSuffix)) return true;
    std::string_view holder = holderPath;
    size_t separator = holder.rfind(kaf_config::kSeparator);
    if (separator != std::string_view::npos) holder.remove_prefix(separator + kaf_config::kSeparator.size());
    return name == "action" && holder == kBarButtonItem;
}

// The families of classes that configuration names, each by its base class: the interfaces and the
// controllers of the view component, the analytics providers and the animations. A shipped class of one
// of them may be stood in for by any registered class of the same family.
constexpr const char* kClassFamilies[] = {"KAFViewUIComponent", "KAFAnalyticsProvider", "KAnimation",
                                          "UIViewController"};

// The class that a remote class must derive from to stand in for the shipped one: the base of the
// shipped class's family, else the shipped class itself; nil where nothing names a registered class.
Class requiredBaseClass(const Id& shipped) {
    auto shippedName = as<NSString>(shipped);
    Class original = shippedName ? NSClassFromString(shippedName) : nullptr;
    if (!original) return nullptr;
    for (const char* family : kClassFamilies) {
        Class base = NSClassFromString(ns(family));
        if (base && original->isSubclassOfClass(base)) return base;
    }
    return original;
}

// Whether a remote "class" setting names a class the program can make in place of the shipped one: a
// registered class, and where the shipped configuration names a class at the same path, one of the same
// family. Where nothing is shipped any registered class is taken; the setting's reader checks it.
bool isAcceptableClassName(const Ref<NSString>& name, const Id& shipped) {
    Class remote = NSClassFromString(name);
    if (!remote) return false;
    Class base = requiredBaseClass(shipped);
    if (!base) return true;
    // A family's base itself makes nothing that works: the interfaces' and the providers' are abstract.
    bool familyBase = std::any_of(std::begin(kClassFamilies), std::end(kClassFamilies),
                                  [&](const char* family) { return base->name() == family; });
    return remote->isSubclassOfClass(base) && (!familyBase || remote != base);
}

// A "class" setting that may also be a dictionary by device kind ("0" phone, "1" tablet) of class names:
// the main interface's view controller.
constexpr std::string_view kClassByDeviceKindKeyPaths[] = {"KAF.context.components.view.UI.main.viewController.class"};

bool mayNameClassByDeviceKind(const std::string& path) {
    return std::find(std::begin(kClassByDeviceKindKeyPaths), std::end(kClassByDeviceKindKeyPaths), path) !=
           std::end(kClassByDeviceKindKeyPaths);
}

// The shipped class name that a remote one for the device kind stands in for: the shipped name, or its
// entry for the kind (any entry where it has none).
Id shippedClassForDeviceKind(const Id& shipped, const Id& kind) {
    auto byKind = as<NSDictionary>(shipped);
    if (!byKind) return shipped;
    if (Id entry = byKind->objectForKey(kind)) return entry;
    for (const auto& [key, entry] : *byKind) return entry;
    return nullptr;
}

// The remote class setting, or nil when it is dropped: a class name, or at the keys that allow it a
// dictionary by device kind whose every entry is one.
Id checkedClassSetting(const Id& value, const Id& shipped, const std::string& path) {
    if (auto name = as<NSString>(value)) return isAcceptableClassName(name, shippedClassForDeviceKind(shipped, nullptr)) ? value : nullptr;
    auto byKind = as<NSDictionary>(value);
    if (!byKind || !mayNameClassByDeviceKind(path) || byKind->count() == 0) return nullptr;
    for (const auto& [kind, entry] : *byKind) {
        auto name = as<NSString>(entry);
        if (!as<NSString>(kind) || !name || !isAcceptableClassName(name, shippedClassForDeviceKind(shipped, kind))) {
            return nullptr;
        }
    }
    return value;
}

// The bounds that a configuration may set for the work that outside input drives, each with the value in
// force where the shipped configuration sets none. The server may tighten them, never loosen them.
struct Bound {
    const char* key;
    double builtIn;
    // Whether 0 or less means no bound at all, as for the time-outs; otherwise less than 0 reads as 0.
    bool nonPositiveIsUnbounded;
};

const std::vector<Bound>& boundList() {
    // The request's own defaults are the ones in force where nothing sets them.
    static const std::vector<Bound> list = [] {
        Ref<HTTPRequest> request = HTTPRequest::requestWithURL(nullptr);
        return std::vector<Bound>{
            {"maximumDurationSeconds", request->maximumDurationSeconds(), true},
            {"timeOutSeconds", request->timeOutSeconds(), true},
            {"maximumResponseDataSize", static_cast<double>(request->maximumResponseDataSize()), false},
            {"maximumDownloadFileSize", static_cast<double>(request->maximumDownloadFileSize()), false},
            {"numberOfTimesToRetryOnTimeout", static_cast<double>(request->numberOfTimesToRetryOnTimeout()), false},
            {"persistentConnectionTimeoutSeconds", request->persistentConnectionTimeoutSeconds(), false},
        };
    }();
    return list;
}

// The value as a finite number; nothing for anything else. Texts are refused too: the request's reader
// and a parser here could read one text as two numbers (and a reference could resolve to any value).
std::optional<double> finiteNumber(const Id& value) {
    auto boxed = as<NSNumber>(value);
    if (!boxed || !std::isfinite(boxed->doubleValue())) return std::nullopt;
    return boxed->doubleValue();
}

// How far the bound reaches: larger is looser.
double reach(const Bound& bound, double value) {
    if (value <= 0) return bound.nonPositiveIsUnbounded ? HUGE_VAL : 0;
    return value;
}

// Whether a remote value for a bound's key is a number no looser than the shipped value at its path, or
// than the bound's built-in value where nothing (or nothing numeric) is shipped.
bool keepsBound(const Bound& bound, const Id& value, const Id& shipped) {
    std::optional<double> remote = finiteNumber(value);
    if (!remote) return false;
    double limit = bound.builtIn;
    if (std::optional<double> shippedNumber = finiteNumber(shipped)) limit = *shippedNumber;
    return reach(bound, *remote) <= reach(bound, limit);
}

// The key path of an entry, for the log lines and the bound of merged key paths. A key from outside may
// be of any length: it is spelled only to the bound of a description (cut and ended with "..."), far
// past the longest key path that merges.
std::string childPath(const std::string& path, const Id& key) {
    std::string child = path.empty() ? std::string() : path + std::string(kaf_config::kSeparator);
    child += NSLogDescription(key)->utf8();
    return child.size() > NSLogDescriptionMaximumLength ? NSLogDescription(ns(child))->utf8() : child;
}

Id checkedValue(const Id& value, const Id& shipped, const std::string& path);
Ref<NSMutableArray> checkedArray(const Ref<NSArray>& remote, const std::string& path);

// The remote dictionary without the entries that are dropped; the shipped dictionary at the same path
// (nil where the shipped configuration has none) gives the kinds.
Ref<NSMutableDictionary> checkedDictionary(const Ref<NSDictionary>& remote, const Ref<NSDictionary>& shipped,
                                           const std::string& path) {
    auto checked = NSMutableDictionary::dictionaryWithCapacity(remote->count());
    NSUInteger longKeyPaths = 0;
    for (const auto& [key, value] : *remote) {
        std::string keyPath = childPath(path, key);
        if (keyPath.size() > KAFConfig::kMaximumMergedKeyPathLength) {
            ++longKeyPaths;
            continue;
        }
        if (auto name = as<NSString>(key); name && weakensTransportSecurity(name, value)) {
            NSLog("Configuration: the remote setting %s would weaken the transport's security; it is not merged",
                  keyPath.c_str());
            continue;
        }
        if (auto name = as<NSString>(key); name && namesMethod(name, path)) {
            NSLog("Configuration: the remote setting %s names a method that the program calls; it is not merged",
                  keyPath.c_str());
            continue;
        }
        Id shippedValue = shipped ? shipped->objectForKey(key) : nullptr;
        if (key->isEqual(ns("class")) && (as<NSString>(value) || as<NSDictionary>(value))) {
            if (Id kept = checkedClassSetting(value, shippedValue, keyPath)) {
                checked->setObjectForKey(kept, key);
            } else {
                NSLog("Configuration: the remote setting %s names no class that can stand in for the shipped one; "
                      "it is not merged",
                      keyPath.c_str());
            }
            continue;
        }
        if (auto name = as<NSString>(key)) {
            const std::vector<Bound>& list = boundList();
            auto bound = std::find_if(list.begin(), list.end(), [&](const Bound& b) { return name->utf8() == b.key; });
            if (bound != list.end() && !keepsBound(*bound, value, shippedValue)) {
                NSLog("Configuration: the remote value at %s is no number within the bound that the shipped "
                      "configuration sets; it is not merged",
                      keyPath.c_str());
                continue;
            }
        }
        if (Id kept = checkedValue(value, shippedValue, keyPath)) {
            checked->setObjectForKey(kept, key);
        }
    }
    // One line for them all: their paths would make as many lines as long as the bound of a description.
    if (longKeyPaths > 0) {
        NSLog("Configuration: the remote settings at %s hold %lu key paths longer than %lu bytes; those are not "
              "merged",
              path.empty() ? "the root" : path.c_str(), static_cast<unsigned long>(longKeyPaths),
              static_cast<unsigned long>(KAFConfig::kMaximumMergedKeyPathLength));
    }
    return checked;
}

// An array replaces the shipped one as a whole; the descriptions in it are still cleared of settings that
// weaken the transport's security.
Ref<NSMutableArray> checkedArray(const Ref<NSArray>& remote, const std::string& path) {
    auto checked = NSMutableArray::arrayWithCapacity(remote->count());
    NSUInteger index = 0;
    for (const Id& element : *remote) {
        std::string elementPath = childPath(path, ns(std::to_string(index++)));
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
        // An empty dictionary replaces what it merges into: the server may clear a section. What it took
        // away is missing (KAFConfig::objectForKeyPath).
        auto shippedDictionary = as<NSDictionary>(shipped);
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

ResourceBudget& KAFConfig::serverAnswersMemoryBudget() { return NSJSONSerialization::serverAnswersMemoryBudget(); }

void KAFConfig::mergeWithConfigInDictionary(const Ref<NSDictionary>& dictionary) {
    Ref<KDictionaryFastAccessor> accessor = fileDictionaryAccessor();
    if (!dictionary) return;
    // The merged copy takes no more than the remote configuration as it came; it is charged before any of
    // it is checked or copied. A second merge adds to the charge: what it replaces may stay shared.
    ResourceBudget& budget = serverAnswersMemoryBudget();
    size_t bytes = NSJSONSerialization::memoryCostOfObject(dictionary);
    if (!budget.chargeMore(mergedCharge_, bytes)) {
        NSLog("Configuration: %s; it is not merged",
              budget.doesNotFit("the remote configuration of " + std::to_string(bytes) + " bytes"));
        return;
    }
    Ref<NSDictionary> checked = checkedDictionary(dictionary, shippedConfiguration_, "");
    auto merged = as<NSMutableDictionary>(dictionaryAfterMergingWithDictionary(accessor->dictionary(),
                                                                              copyDeepMutable(checked)));
    if (merged) accessor->setDictionary(merged);
    merged_ = true;
}
