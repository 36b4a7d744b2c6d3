// Keeping a request's answer in the cache, and giving an entry a new expiry.
#include "Platform/Network/HTTPDownloadCache.h"

#include <curl/curl.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/HTTPDownloadCachePrivate.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/System/ApplicationHome.h"
#include "Platform/System/PlatformClock.h"

namespace {

// An entry's file, written as a new file that is renamed into place: a failed write (a full disk, a file
// size limit) leaves no part of it behind.
bool writeEntryFile(const std::string& path, const Ref<NSData>& bytes) {
    // Answers false after logging, so keepEntry sees the write fail and removes the entry's files.
    Ref<NSError> error;
    if (bytes->writeToFile(ns(path), true, &error)) return true;
    NSLog("The download cache could not write %s: %@", path, error ? error->localizedDescription() : nullptr);
    return false;
}

}  // namespace

using http_download_cache::keyOf;

// Precedence: a positive secondsToCache wins (now 1000, 60 gives 1060). If headers are not
// respected, the entry never expires. "no-cache" or "must-revalidate" gives now; "max-age=300,
// public" gives now+300, since strtod stops at the comma; an unreadable max-age gives now+0. An
// Expires date that curl_getdate reads is used as is; -1 means unreadable and falls through.
std::optional<double> HTTPDownloadCache::expiryFor(const HTTPHeaders& headers, double now, double secondsToCache) const {
    if (secondsToCache > 0) return now + secondsToCache;
    if (!shouldRespectCacheControlHeaders_) return std::nullopt;
    if (Ref<NSString> control = headers.headerNamed("Cache-Control")) {
        std::string text = control->lowercaseString()->utf8();
        if (text.find("no-cache") != std::string::npos || text.find("must-revalidate") != std::string::npos) {
            return now;
        }
        size_t age = text.find("max-age=");
        if (age != std::string::npos) {
            return now + std::strtod(text.c_str() + age + 8, nullptr);
        }
    }
    if (Ref<NSString> expires = headers.headerNamed("Expires")) {
        time_t date = curl_getdate(expires->UTF8String(), nullptr);
        if (date != -1) return static_cast<double>(date);
    }
    return now;  // nothing says how long: asked about before every use
}

void HTTPDownloadCache::storeResponseForRequest(HTTPRequest& request, double secondsToCache, int storagePolicy) {
    const Ref<NSURL>& url = request.url();
    const Ref<HTTPHeaders>& headers = request.responseHeaders();
    // Only a 200 answer to a GET, with a URL and headers, is stored; an answer that came from the
    // cache is not stored again.
    if (!url || !headers || request.didUseCachedResponse() || request.responseStatusCode() != 200 ||
        !request.requestMethod()->isEqualToString("GET")) {
        return;
    }
    Ref<NSString> control = headers->headerNamed("Cache-Control");
    Ref<NSData> body = request.responseData();
    // A body saved to a file is the request's alone (see the header); the entry of an earlier answer is
    // outdated by this one all the same.
    if (!body || request.downloadDestinationPath() ||
        (shouldRespectCacheControlHeaders_ && control && control->lowercaseString()->containsString("no-store"))) {
        removeCachedDataForURL(url);
        return;
    }
    // The wall clock, not a monotonic one, since the stored and expiry times are written into the
    // head and compared in later processes.
    double now = PlatformClock::wallNow();
    HTTPCacheEntryInfo entry;
    entry.url = url->absoluteString()->utf8();
    entry.statusCode = request.responseStatusCode();
    entry.storedTime = now;
    entry.expiryTime = expiryFor(*headers, now, secondsToCache);
    for (const auto& [name, value] : *headers) entry.headers.emplace_back(*name->stringStorage(), *value->stringStorage());
    std::string headText = entry.text();
    Ref<NSData> head = NSData::dataWithBytes(headText.data(), headText.size());

    // Runs before the length check, so an answer whose head is too long still leaves no earlier
    // entry of the URL behind.
    removeCachedDataForURL(url);
    std::string what = "the answer of " + HTTPMaskedURLText(url)->utf8();
    // The same limit that damage() applies when a store is read back, so a longer head would be
    // dropped at the next start anyway.
    if (head->length() > kHTTPDownloadCacheMaximumHeadBytes) {
        NSLog("The download cache does not keep %s: its head is longer than %zu bytes", what,
              kHTTPDownloadCacheMaximumHeadBytes);
        return;
    }
    std::string folder = folderFor(storagePolicy);
    std::string base = folder + "/" + keyOf(url);
    // The size is counted in 4 KiB blocks per file. write runs under the entries' lock only after
    // room is made, so the folder is created only when the entry will be written.
    http_download_cache::keepEntry(base, http_download_cache::entryDiskBytes(head->length(), body->length()), what, [&] {
        ApplicationHome::makeFolder(folder);
        // The body first: an entry is there once its head is.
        return writeEntryFile(base + ".body", body) && writeEntryFile(base + ".head", head);
    });
}

// Gives a kept entry a new expiry. The answer's headers decide only when they carry Cache-Control
// or Expires; otherwise the kept headers do, so a kept "max-age=60" gives now+60 again.
void HTTPDownloadCache::refreshEntryForRequest(HTTPRequest& request, const HTTPHeaders& answerHeaders,
                                               double secondsToCache) {
    std::optional<HTTPCacheEntryInfo> entry = cachedEntryForURL(request.url());
    if (!entry) return;
    double now = PlatformClock::wallNow();
    bool answerSays = answerHeaders.headerNamed("Cache-Control") || answerHeaders.headerNamed("Expires");
    Ref<HTTPHeaders> kept = HTTPHeaders::headersWithFields(entry->headers);
    entry->expiryTime = expiryFor(answerSays ? answerHeaders : *kept, now, secondsToCache);
    std::string base = existingEntryBase(request.url());
    std::error_code unreadable;
    // The body's size is needed to charge the whole entry again; if it cannot be read, the entry
    // is removed instead.
    uintmax_t bodyBytes = std::filesystem::file_size(base + ".body", unreadable);
    std::string headText = entry->text();
    Ref<NSData> head = NSData::dataWithBytes(headText.data(), headText.size());
    if (unreadable) return http_download_cache::removeEntry(base);
    // Only the head is rewritten. keepEntry drops the old charge and charges head plus body anew,
    // and if that fails it removes both files.
    http_download_cache::keepEntry(base, http_download_cache::entryDiskBytes(head->length(), static_cast<size_t>(bodyBytes)),
                                   "the answer of " + HTTPMaskedURLText(request.url())->utf8(),
                                   [&] { return writeEntryFile(base + ".head", head); });
}
