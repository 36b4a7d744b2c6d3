// The cache's storage: where entries lie, reading them, and removing them. Which entries are kept, and
// their charges to the disk budget, is HTTPDownloadCacheEntries.cpp's.
#include "Platform/Network/HTTPDownloadCache.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "Platform/CommonCrypto/CommonDigest.h"
#include "Platform/Foundation/BoundedFileRead.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/HTTPDownloadCachePrivate.h"
#include "Platform/Network/NetworkClasses.h"
#include "Platform/System/ApplicationHome.h"

K_DEFINE_CLASS(HTTPDownloadCache)

namespace http_download_cache {

// Hex-encodes the SHA-1 digest, high nibble first: the byte 0xA7 becomes "a7". The 20-byte digest
// gives 40 lowercase characters, the file name of the entry's head and body.
std::string keyOfText(std::string_view urlText) {
    auto digest = CC_SHA1(urlText);
    static const char* const kHex = "0123456789abcdef";
    std::string key;
    for (unsigned char byte : digest) {
        key += kHex[byte >> 4];
        key += kHex[byte & 15];
    }
    return key;
}

// Keyed by the absolute string, so two URL objects that print the same share one entry.
std::string keyOf(const Ref<NSURL>& url) { return keyOfText(url->absoluteString()->utf8()); }

}  // namespace http_download_cache

using http_download_cache::keyOf;

// The shared cache's storage unless it is given another.
constexpr ApplicationHome::KeptPlace kDownloadCacheFolder("Library/Caches/HTTPDownloadCache");

const Ref<HTTPDownloadCache>& HTTPDownloadCache::sharedCache() {
    // The heap pointer is never freed, so the shared cache survives static destruction at exit.
    static const Ref<HTTPDownloadCache>* cache = new Ref<HTTPDownloadCache>(make<HTTPDownloadCache>());
    return *cache;
}

void HTTPDownloadCache::resetSharedCache() {
    HTTPDownloadCache& shared = *sharedCache();
    // Only the shared cache's settings go back; caches made by cache() keep theirs. forgetAll
    // drops the record of opened stores, so the next use of a path opens it again.
    shared.defaultCachePolicy_ = HTTPAskServerIfModifiedWhenStaleCachePolicy;
    shared.storagePath_ = nullptr;
    shared.shouldRespectCacheControlHeaders_ = true;
    http_download_cache::forgetAll();
}

Ref<HTTPDownloadCache> HTTPDownloadCache::cache() { return make<HTTPDownloadCache>(); }

void HTTPDownloadCache::setDefaultCachePolicy(int policy) {
    // 0 is stored as 4, so defaultCachePolicy() never returns HTTPUseDefaultCachePolicy.
    defaultCachePolicy_ = policy == HTTPUseDefaultCachePolicy ? HTTPAskServerIfModifiedWhenStaleCachePolicy : policy;
}

Ref<NSString> HTTPDownloadCache::storagePath() const {
    if (storagePath_) return storagePath_;
    const Ref<HTTPDownloadCache>& shared = sharedCache();
    // A cache without a path of its own follows the shared cache's, read at each call, so a later
    // setStoragePath on the shared cache reaches it too.
    if (shared.get() != this && shared->storagePath_) return shared->storagePath_;
    // Read at each use: the application's home is chosen at start (and anew by every test).
    return ns(kDownloadCacheFolder.path());
}

void HTTPDownloadCache::setStoragePath(const Ref<NSString>& path) { storagePath_ = path; }

// Every method that touches a store calls this first, so the first use of a path empties the
// session store and reads the permanent one before any lookup.
void HTTPDownloadCache::storageUsed() const { http_download_cache::openStorage(storagePath()->utf8()); }

std::string HTTPDownloadCache::folderFor(int storagePolicy) const {
    return storagePath()->utf8() +
           (storagePolicy == HTTPCachePermanentlyCacheStoragePolicy ? "/PermanentStore" : "/SessionStore");
}

std::string HTTPDownloadCache::existingEntryBase(const Ref<NSURL>& url) const {
    if (!url) return "";
    storageUsed();
    std::string key = keyOf(url);
    // The session store is tried first, so a URL kept in both is answered from the session store.
    for (int policy : {HTTPCacheForSessionDurationCacheStoragePolicy, HTTPCachePermanentlyCacheStoragePolicy}) {
        std::string base = folderFor(policy) + "/" + key;
        if (http_download_cache::isKept(base)) return base;
    }
    return "";
}

std::optional<HTTPCacheEntryInfo> HTTPDownloadCache::cachedEntryForURL(const Ref<NSURL>& url) const {
    std::string base = existingEntryBase(url);
    if (base.empty()) return std::nullopt;
    Ref<NSData> text = readBoundedRegularFile(ns(base + ".head"),
                                              kHTTPDownloadCacheMaximumHeadBytes);
    // A head that cannot be read, is larger than the bound, or does not parse gives no entry.
    std::optional<HTTPCacheEntryInfo> entry = text ? HTTPCacheEntryInfo::fromText(text->view()) : std::nullopt;
    // A digest shared by two URLs, or a damaged file, is no entry.
    if (!entry || entry->url != url->absoluteString()->utf8()) return std::nullopt;
    return entry;
}

Ref<NSString> HTTPDownloadCache::cachedBodyPathForURL(const Ref<NSURL>& url) const {
    // A body is given only beside a head that reads as this URL's record. The base is looked up
    // again because cachedEntryForURL does not return it.
    if (!cachedEntryForURL(url)) return nullptr;
    std::string base = existingEntryBase(url);
    std::error_code ignored;
    // symlink_status does not follow links, so a link or a folder named ".body" gives nothing. An
    // error also reads as not regular.
    if (std::filesystem::symlink_status(base + ".body", ignored).type() != std::filesystem::file_type::regular) {
        return nullptr;
    }
    // Marks the entry as used, so it counts as recent when the budget drops the entries used
    // longest ago.
    http_download_cache::entryUsed(base);
    return ns(base + ".body");
}

bool HTTPDownloadCache::isStale(const HTTPCacheEntryInfo& entry, double now) {
    // An entry with no expiry is never stale. At exactly its expiry time it is already stale.
    return entry.expiryTime && now >= *entry.expiryTime;
}

void HTTPDownloadCache::removeCachedDataForURL(const Ref<NSURL>& url) {
    if (!url) return;
    storageUsed();
    std::string key = keyOf(url);
    for (int policy : {HTTPCacheForSessionDurationCacheStoragePolicy, HTTPCachePermanentlyCacheStoragePolicy}) {
        // Both stores are cleared, because the URL's entry may lie in either.
        http_download_cache::removeEntry(folderFor(policy) + "/" + key);
    }
}

void HTTPDownloadCache::clearCachedResponsesForStoragePolicy(int storagePolicy) {
    storageUsed();
    // Any value other than the permanent policy names the session store.
    http_download_cache::removeStore(folderFor(storagePolicy));
}
