// The cache's storage: where entries lie, reading them, and removing them.
#include "Platform/Network/HTTPDownloadCache.h"

#include <filesystem>
#include <mutex>
#include <set>

#include "Platform/CommonCrypto/CommonDigest.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/HTTPDownloadCachePrivate.h"
#include "Platform/System/ApplicationHome.h"

K_DEFINE_CLASS(HTTPDownloadCache)

namespace {

std::optional<std::string> readFile(const std::string& path) {
    Ref<NSData> data = NSData::dataWithContentsOfFile(NSString::stringWithUTF8String(path));
    if (!data) return std::nullopt;
    return std::string(data->view());
}

// The storage paths whose session store this process has emptied.
std::mutex usedPathsMutex;
std::set<std::string>& usedPaths() {
    static auto* paths = new std::set<std::string>();
    return *paths;
}

}  // namespace

namespace http_download_cache {

std::string keyOf(const Ref<NSURL>& url) {
    auto digest = CC_SHA1(std::string_view(url->absoluteString()->utf8()));
    static const char* const kHex = "0123456789abcdef";
    std::string key;
    for (unsigned char byte : digest) {
        key += kHex[byte >> 4];
        key += kHex[byte & 15];
    }
    return key;
}

}  // namespace http_download_cache

using http_download_cache::keyOf;

const Ref<HTTPDownloadCache>& HTTPDownloadCache::sharedCache() {
    static const Ref<HTTPDownloadCache>* cache = new Ref<HTTPDownloadCache>(make<HTTPDownloadCache>());
    return *cache;
}

void HTTPDownloadCache::resetSharedCache() {
    HTTPDownloadCache& shared = *sharedCache();
    shared.defaultCachePolicy_ = HTTPAskServerIfModifiedWhenStaleCachePolicy;
    shared.storagePath_ = nullptr;
    shared.shouldRespectCacheControlHeaders_ = true;
    std::lock_guard lock(usedPathsMutex);
    usedPaths().clear();
}

Ref<HTTPDownloadCache> HTTPDownloadCache::cache() { return make<HTTPDownloadCache>(); }

void HTTPDownloadCache::setDefaultCachePolicy(int policy) {
    defaultCachePolicy_ = policy == HTTPUseDefaultCachePolicy ? HTTPAskServerIfModifiedWhenStaleCachePolicy : policy;
}

Ref<NSString> HTTPDownloadCache::storagePath() const {
    if (storagePath_) return storagePath_;
    const Ref<HTTPDownloadCache>& shared = sharedCache();
    if (shared.get() != this && shared->storagePath_) return shared->storagePath_;
    // Read at each use: the application's home is chosen at start (and anew by every test).
    return NSString::stringWithUTF8String(ApplicationHome::cachesPath() + "/HTTPDownloadCache");
}

void HTTPDownloadCache::setStoragePath(const Ref<NSString>& path) { storagePath_ = path; }

void HTTPDownloadCache::storageUsed() const {
    std::string path = storagePath()->utf8();
    std::lock_guard lock(usedPathsMutex);
    if (!usedPaths().insert(path).second) return;
    // Entries kept for the session belong to an earlier process.
    std::error_code ignored;
    std::filesystem::remove_all(path + "/SessionStore", ignored);
}

std::string HTTPDownloadCache::folderFor(int storagePolicy) const {
    return storagePath()->utf8() +
           (storagePolicy == HTTPCachePermanentlyCacheStoragePolicy ? "/PermanentStore" : "/SessionStore");
}

std::string HTTPDownloadCache::existingEntryBase(const Ref<NSURL>& url) const {
    if (!url) return "";
    storageUsed();
    std::string key = keyOf(url);
    for (int policy : {HTTPCacheForSessionDurationCacheStoragePolicy, HTTPCachePermanentlyCacheStoragePolicy}) {
        std::string base = folderFor(policy) + "/" + key;
        std::error_code ignored;
        if (std::filesystem::exists(base + ".head", ignored)) return base;
    }
    return "";
}

std::optional<HTTPCacheEntryInfo> HTTPDownloadCache::cachedEntryForURL(const Ref<NSURL>& url) const {
    std::string base = existingEntryBase(url);
    if (base.empty()) return std::nullopt;
    std::optional<std::string> text = readFile(base + ".head");
    if (!text) return std::nullopt;
    std::optional<HTTPCacheEntryInfo> entry = HTTPCacheEntryInfo::fromText(*text);
    // A digest shared by two URLs, or a damaged file, is no entry.
    if (!entry || entry->url != url->absoluteString()->utf8()) return std::nullopt;
    return entry;
}

Ref<NSString> HTTPDownloadCache::cachedBodyPathForURL(const Ref<NSURL>& url) const {
    if (!cachedEntryForURL(url)) return nullptr;
    std::string path = existingEntryBase(url) + ".body";
    std::error_code ignored;
    if (!std::filesystem::is_regular_file(path, ignored)) return nullptr;
    return NSString::stringWithUTF8String(path);
}

bool HTTPDownloadCache::isStale(const HTTPCacheEntryInfo& entry, double now) {
    return entry.expiryTime && now >= *entry.expiryTime;
}

void HTTPDownloadCache::removeCachedDataForURL(const Ref<NSURL>& url) {
    if (!url) return;
    std::string key = keyOf(url);
    std::error_code ignored;
    for (int policy : {HTTPCacheForSessionDurationCacheStoragePolicy, HTTPCachePermanentlyCacheStoragePolicy}) {
        std::string base = folderFor(policy) + "/" + key;
        std::filesystem::remove(base + ".head", ignored);
        std::filesystem::remove(base + ".body", ignored);
    }
}

void HTTPDownloadCache::clearCachedResponsesForStoragePolicy(int storagePolicy) {
    std::error_code ignored;
    std::filesystem::remove_all(folderFor(storagePolicy), ignored);
}
