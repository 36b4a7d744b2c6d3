#include "Kestrel/Dictionary/ValueConverter/KDictionaryHTTPDownloadCacheValueConverter.h"

#include <string_view>

#include "Kestrel/Dictionary/ValueConverter/KDictionaryConfinedFiles.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSFileManager.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Network/HTTPDownloadCache.h"

K_DEFINE_CLASS(KDictionaryHTTPDownloadCacheValueConverter)

void KDictionaryHTTPDownloadCacheValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<HTTPDownloadCache>()) return setConvertedValue(value);
    if (auto text = as<NSString>(value)) {
        if (text->isEqualToString("sharedCache")) setConvertedValue(HTTPDownloadCache::sharedCache());
        return;
    }
    auto description = as<NSDictionary>(value);
    if (!description) return;
    Ref<HTTPDownloadCache> cache = HTTPDownloadCache::cache();
    if (Id v = description->objectForKey("defaultCachePolicy")) cache->setDefaultCachePolicy(intValueOf(v));
    if (auto path = as<NSString>(description->objectForKey("storagePath"))) {
        if (!path->isAbsolutePath() && !path->hasPrefix("~")) {
            // A relative path stays inside the temporary directory.
            // Looked at in place, not split: a path may be as long as the outside makes it.
            std::string_view rest = path->utf8();
            for (;;) {
                size_t slash = rest.find('/');
                if (rest.substr(0, slash) == "..") return;
                if (slash == std::string_view::npos) break;
                rest.remove_prefix(slash + 1);
            }
            path = NSTemporaryDirectory()->stringByAppendingPathComponent(path);
        }
        // The cache writes and clears its folder: it is taken only where nothing of the user's lies.
        path = KDictionaryConfinedFilePath(path, KDictionaryFileAccess::CacheStorage, "storagePath");
        if (!path) return;
        cache->setStoragePath(path);
    }
    if (Id v = description->objectForKey("shouldRespectCacheControlHeaders")) {
        cache->setShouldRespectCacheControlHeaders(boolValueOf(v));
    }
    setConvertedValue(cache);
}
