#pragma once
// The download cache of the HTTP client: answers to GET requests kept on disk under a storage path, and
// given back instead of asking the server, or after asking it whether they changed, as the request's
// cache policy says. An entry is two files named after the SHA-1 digest of the URL: "<digest>.body" (the
// answer's body) and "<digest>.head" (HTTPCacheEntryInfo's text). Entries kept for the session lie in
// "SessionStore", which the first cache of the process to use a storage path empties; permanent ones lie
// in "PermanentStore".
//
// How long an entry stays fresh: the request's secondsToCache when it is above 0; else, while the cache
// respects the server's cache-control headers, "Cache-Control: max-age" or "Expires" (an entry without
// either, or marked "no-cache", is stale at once and is asked about before use; "no-store" is not kept);
// else for ever.
//
// What the caches keep on disk has a total bound: every entry of every cache of the process (its body and
// its head) is charged to one disk budget, HTTPDownloadCache::diskBudget(). To keep a new entry the
// entries used longest ago (stored, or answered from) are dropped until it fits, with a log line; an
// answer larger than the whole budget is not kept. A body downloaded to a file is not kept either: the
// file is the request's, and a copy would hold it on disk twice.
//
// The entries on disk are read back as outside input. At the first use of a storage path in the process,
// the session store is emptied and the permanent store is read: only pairs of regular files named after a
// digest are entries, a head of at most kHTTPDownloadCacheMaximumHeadBytes that reads as a record of its
// own URL, beside a body within the budget. Everything else in the store (damaged or lone files, folders,
// links, temporary files of a write that did not end) is removed with a log line, and the entries that
// remain are charged to the budget, the oldest dropped first when they do not all fit. The walk of the
// store lists no more files than the entries the budget allows can have (two for each block of 4 KiB
// of the budget) and one more: a store that holds more is read that far, with a log line, and the rest of
// it is left unread.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Foundation/NSObject.h"
#include "Platform/Network/HTTPHeaders.h"

class HTTPRequest;
class ResourceBudget;

// The disk that the entries of every download cache take together by default: 64 MiB.
inline constexpr size_t kHTTPDownloadCacheDiskBudget = size_t(64) << 20;
// The longest head of an entry (its URL and the answer's header lines) that is kept or read back: 1 MiB.
inline constexpr size_t kHTTPDownloadCacheMaximumHeadBytes = size_t(1) << 20;

// How a request uses the cache; the flags combine.
enum HTTPCachePolicy : int {
    HTTPUseDefaultCachePolicy = 0,                       // the cache's default policy
    HTTPDoNotReadFromCacheCachePolicy = 1,               // always load from the server
    HTTPDoNotWriteToCacheCachePolicy = 2,                // do not keep the answer
    HTTPAskServerIfModifiedWhenStaleCachePolicy = 4,     // use a fresh entry; ask the server about a stale one
    HTTPAskServerIfModifiedCachePolicy = 8,              // ask the server about every entry
    HTTPOnlyLoadIfNotCachedCachePolicy = 16,             // use any entry, fresh or stale
    HTTPDontLoadCachePolicy = 32,                        // use an entry, never the server (fail without one)
    HTTPFallbackToCacheIfLoadFailsCachePolicy = 64,      // use an entry when the server cannot be reached
};

enum HTTPCacheStoragePolicy : int {
    HTTPCacheForSessionDurationCacheStoragePolicy = 0,
    HTTPCachePermanentlyCacheStoragePolicy = 1,
};

// What a cache entry keeps beside the body: the URL, the answer's status and head, and its times (seconds
// since 1970). Its text is a first line "HTTPDownloadCache 1", the lines "URL: ", "Status: ", "Stored: "
// and "Expires: " (a number, or "never"), an empty line, then the answer's header lines.
struct HTTPCacheEntryInfo {
    std::string url;
    int statusCode = 0;
    double storedTime = 0;
    std::optional<double> expiryTime;  // none: never stale
    std::vector<HTTPHeaders::Field> headers;

    std::string text() const;
    // nil for text that is not such a record.
    static std::optional<HTTPCacheEntryInfo> fromText(std::string_view text);
    bool operator==(const HTTPCacheEntryInfo&) const = default;
};

class HTTPDownloadCache : public NSObject {
    K_CLASS(HTTPDownloadCache, NSObject)

    // One cache for the process, stored under the application's Library/Caches/HTTPDownloadCache unless
    // its storage path is set.
    static const Ref<HTTPDownloadCache>& sharedCache();
    // Puts the shared cache's settings back to a new process's and forgets which stores this process
    // has opened and the entries it charged for them (for tests; the entries on disk stay where they are).
    static void resetSharedCache();
    // A new cache with the shared cache's storage path until one is set.
    static Ref<HTTPDownloadCache> cache();
    // The budget of disk that the entries of every cache charge ("the download caches' disk"). A lower
    // limit takes effect as entries are next kept.
    static ResourceBudget& diskBudget();

    int defaultCachePolicy() const { return defaultCachePolicy_; }
    // HTTPUseDefaultCachePolicy stands for HTTPAskServerIfModifiedWhenStaleCachePolicy here.
    void setDefaultCachePolicy(int policy);
    Ref<NSString> storagePath() const;
    void setStoragePath(const Ref<NSString>& path);
    bool shouldRespectCacheControlHeaders() const { return shouldRespectCacheControlHeaders_; }
    void setShouldRespectCacheControlHeaders(bool respect) { shouldRespectCacheControlHeaders_ = respect; }

    // The entry kept for the URL, and the file of its body; nothing when there is none or it cannot be
    // read. The body is read, or copied, by the request, which knows how much it may take.
    std::optional<HTTPCacheEntryInfo> cachedEntryForURL(const Ref<NSURL>& url) const;
    Ref<NSString> cachedBodyPathForURL(const Ref<NSURL>& url) const;
    // Whether the entry is stale at the given wall time.
    static bool isStale(const HTTPCacheEntryInfo& entry, double now);
    // Keeps the request's answer when it may be kept: a GET answered 200 whose body the request holds in
    // memory, not "no-store" while the headers are respected, and within the disk budget (see above). An
    // answer that is not kept removes the URL's earlier entry; so does a write that fails, with a log line.
    void storeResponseForRequest(HTTPRequest& request, double secondsToCache, int storagePolicy);
    // Gives the entry a new expiry after the server said it has not changed (dropping it, with a log line,
    // when its head cannot be written).
    void refreshEntryForRequest(HTTPRequest& request, const HTTPHeaders& answerHeaders, double secondsToCache);
    void removeCachedDataForURL(const Ref<NSURL>& url);
    void clearCachedResponsesForStoragePolicy(int storagePolicy);

protected:
    HTTPDownloadCache() = default;

private:
    std::optional<double> expiryFor(const HTTPHeaders& headers, double now, double secondsToCache) const;
    std::string folderFor(int storagePolicy) const;
    // The path less ".head" and ".body" of the URL's entry that the caches keep, in either store; empty
    // when there is none.
    std::string existingEntryBase(const Ref<NSURL>& url) const;
    // Opens the storage path on its first use in the process (see above).
    void storageUsed() const;

    int defaultCachePolicy_ = HTTPAskServerIfModifiedWhenStaleCachePolicy;
    Ref<NSString> storagePath_;
    bool shouldRespectCacheControlHeaders_ = true;
};
