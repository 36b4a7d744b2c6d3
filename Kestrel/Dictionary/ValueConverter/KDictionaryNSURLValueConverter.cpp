#include "Kestrel/Dictionary/ValueConverter/KDictionaryNSURLValueConverter.h"

#include <filesystem>
#include <functional>

#include "Kestrel/Categories/NSArray+KNSArrayEnhancements.h"
#include "Kestrel/Categories/NSString+KNSStringEnhancements.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryConfinedFiles.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSFileManager.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSUUID.h"

K_DEFINE_CLASS(KDictionaryNSURLValueConverter)

namespace {

Ref<NSString> standardDirectory(NSSearchPathDirectory directory) {
    return as<NSString>(NSSearchPathForDirectoriesInDomains(directory, NSUserDomainMask, true)->firstObject());
}

// The file URL of a "~/" location inside the application's own folders; nil for an unknown prefix, for
// a location that would leave its base folder ("~/tmp/../../x"), and when its folder cannot be made.
Ref<NSURL> applicationFileURL(const Ref<NSString>& text) {
    struct Prefix {
        const char* text;
        std::function<Ref<NSString>()> base;
    };
    static const Prefix prefixes[] = {
        {"~/Documents/Inbox/", [] { return standardDirectory(NSDocumentDirectory)->stringByAppendingPathComponent("Inbox"); }},
        {"~/Documents/", [] { return standardDirectory(NSDocumentDirectory); }},
        {"~/Library/Caches/", [] { return standardDirectory(NSCachesDirectory); }},
        {"~/Library/", [] { return standardDirectory(NSLibraryDirectory); }},
        {"~/tmp/", [] { return NSTemporaryDirectory(); }},
    };
    for (const Prefix& prefix : prefixes) {
        if (!text->hasPrefix(prefix.text)) continue;
        std::filesystem::path base = std::filesystem::path(prefix.base()->utf8()).lexically_normal();
        if (base.has_filename() == false) base = base.parent_path();
        std::string rest = text->stringByReplacingOccurrencesOfString(ns(prefix.text), ns(""))->utf8();
        std::filesystem::path path = rest.empty() ? base : (base / rest).lexically_normal();
        if (!path.has_filename()) path = path.parent_path();
        auto [end, ignored] = std::mismatch(base.begin(), base.end(), path.begin(), path.end());
        if (end != base.end()) return nullptr;
        // Links are resolved before any folder is made, so that none is made outside the home. A recording
        // may be named (as a recorder's URL); what uses the URL confines it for its own use.
        Ref<NSString> confined =
            KDictionaryConfinedFilePath(ns(path.string()), KDictionaryFileAccess::Locating, "KDictionaryNSURLValueConverter");
        if (!confined) return nullptr;
        path = confined->utf8();
        auto manager = NSFileManager::defaultManager();
        bool isDirectory = false;
        if (manager->fileExistsAtPath(confined, &isDirectory) && isDirectory) {
            path /= NSUUID::UUID()->UUIDString()->utf8() + ".file";
        }
        if (!manager->createDirectoryAtPath(ns(path.parent_path().string()), true)) return nullptr;
        return NSURL::fileURLWithPath(ns(path.string()));
    }
    return nullptr;
}

}  // namespace

void KDictionaryNSURLValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<NSURL>()) return setConvertedValue(value);
    auto text = as<NSString>(value);
    if (!text || text->length() == 0) return;
    if (text->hasPrefix("/")) return setConvertedValue(NSURL::fileURLWithPath(text));
    if (!text->hasPrefix("~/")) return setConvertedValue(NSURL::URLWithString(text));
    setConvertedValue(applicationFileURL(text));
}
