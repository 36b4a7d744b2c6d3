// Keeping a request's answer in the cache, and giving an entry a new expiry.
#include "Platform/Network/HTTPDownloadCache.h"

#include <curl/curl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/HTTPDownloadCachePrivate.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/System/PlatformClock.h"

namespace {

// Moves the finished temporary file into place, or removes it.
bool replaceWith(const std::string& temporary, const std::string& path, bool written) {
    std::error_code error;
    if (written) std::filesystem::rename(temporary, path, error);
    if (!written || error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

bool writeAtomically(const std::string& path, std::string_view bytes) {
    std::string temporary = path + ".new";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fclose(file) == 0 && written;
    return replaceWith(temporary, path, written);
}

// A download is copied file to file: it may be far larger than what is kept in memory.
bool copyAtomically(const std::string& path, const std::string& source) {
    std::string temporary = path + ".new";
    std::error_code error;
    std::filesystem::copy_file(source, temporary, std::filesystem::copy_options::overwrite_existing, error);
    return replaceWith(temporary, path, !error);
}

}  // namespace

using http_download_cache::keyOf;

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
    if (!url || !headers || request.didUseCachedResponse() || request.responseStatusCode() != 200 ||
        !request.requestMethod()->isEqualToString("GET")) {
        return;
    }
    Ref<NSString> control = headers->headerNamed("Cache-Control");
    if (shouldRespectCacheControlHeaders_ && control && control->lowercaseString()->containsString("no-store")) {
        removeCachedDataForURL(url);
        return;
    }
    const Ref<NSString>& download = request.downloadDestinationPath();
    std::error_code missing;
    if (download && !std::filesystem::is_regular_file(download->utf8(), missing)) return;
    storageUsed();
    double now = PlatformClock::wallNow();
    HTTPCacheEntryInfo entry;
    entry.url = url->absoluteString()->utf8();
    entry.statusCode = request.responseStatusCode();
    entry.storedTime = now;
    entry.expiryTime = expiryFor(*headers, now, secondsToCache);
    for (const auto& [name, value] : *headers) entry.headers.emplace_back(*name->stringStorage(), *value->stringStorage());

    removeCachedDataForURL(url);
    std::string folder = folderFor(storagePolicy);
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    std::string base = folder + "/" + keyOf(url);
    // The body first: an entry is there once its head is.
    bool bodyKept = download ? copyAtomically(base + ".body", download->utf8())
                             : writeAtomically(base + ".body", request.responseData()->view());
    if (!bodyKept || !writeAtomically(base + ".head", entry.text())) {
        removeCachedDataForURL(url);
    }
}

void HTTPDownloadCache::refreshEntryForRequest(HTTPRequest& request, const HTTPHeaders& answerHeaders,
                                               double secondsToCache) {
    std::optional<HTTPCacheEntryInfo> entry = cachedEntryForURL(request.url());
    if (!entry) return;
    double now = PlatformClock::wallNow();
    bool answerSays = answerHeaders.headerNamed("Cache-Control") || answerHeaders.headerNamed("Expires");
    Ref<HTTPHeaders> kept = HTTPHeaders::headersWithFields(entry->headers);
    entry->expiryTime = expiryFor(answerSays ? answerHeaders : *kept, now, secondsToCache);
    writeAtomically(existingEntryBase(request.url()) + ".head", entry->text());
}
