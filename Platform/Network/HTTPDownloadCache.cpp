#include "Platform/Network/HTTPDownloadCache.h"

#include <curl/curl.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <set>

#include "Platform/CommonCrypto/CommonDigest.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Network/HTTPRequest.h"
#include "Platform/System/ApplicationHome.h"
#include "Platform/System/PlatformClock.h"

K_DEFINE_CLASS(HTTPDownloadCache)

namespace {

constexpr std::string_view kMagic = "HTTPDownloadCache 1";

std::string numberText(double value) {
    char text[40];
    std::snprintf(text, sizeof text, "%.17g", value);
    return text;
}

std::optional<double> numberOf(const std::string& text) {
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
    return value;
}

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

bool writeAtomically(const std::string& path, std::string_view bytes) {
    std::string temporary = path + ".new";
    FILE* file = std::fopen(temporary.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    written = std::fclose(file) == 0 && written;
    std::error_code error;
    if (written) std::filesystem::rename(temporary, path, error);
    if (!written || error) {
        std::filesystem::remove(temporary, error);
        return false;
    }
    return true;
}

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

// ---------------------------------------------------------------------------------------------------
// HTTPCacheEntryInfo

std::string HTTPCacheEntryInfo::text() const {
    std::string text(kMagic);
    text += "\nURL: " + url;
    text += "\nStatus: " + std::to_string(statusCode);
    text += "\nStored: " + numberText(storedTime);
    text += "\nExpires: " + (expiryTime ? numberText(*expiryTime) : std::string("never"));
    text += "\n\n";
    for (const auto& [name, value] : headers) text += name + ": " + value + "\r\n";
    return text;
}

std::optional<HTTPCacheEntryInfo> HTTPCacheEntryInfo::fromText(std::string_view text) {
    auto nextLine = [&text]() -> std::optional<std::string> {
        if (text.empty()) return std::nullopt;
        size_t end = text.find('\n');
        std::string line(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        while (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    };
    if (nextLine() != kMagic) return std::nullopt;
    HTTPCacheEntryInfo entry;
    bool hasURL = false, hasStatus = false, hasStored = false, hasExpires = false;
    for (;;) {
        std::optional<std::string> line = nextLine();
        if (!line) return std::nullopt;
        if (line->empty()) break;
        size_t colon = line->find(": ");
        if (colon == std::string::npos) return std::nullopt;
        std::string key = line->substr(0, colon);
        std::string value = line->substr(colon + 2);
        if (key == "URL" && !hasURL) {
            entry.url = value;
            hasURL = true;
        } else if (key == "Status" && !hasStatus) {
            if (value.empty() || value.size() > 3 || value.find_first_not_of("0123456789") != std::string::npos) {
                return std::nullopt;
            }
            entry.statusCode = std::stoi(value);
            hasStatus = true;
        } else if (key == "Stored" && !hasStored) {
            std::optional<double> stored = numberOf(value);
            if (!stored) return std::nullopt;
            entry.storedTime = *stored;
            hasStored = true;
        } else if (key == "Expires" && !hasExpires) {
            if (value != "never") {
                entry.expiryTime = numberOf(value);
                if (!entry.expiryTime) return std::nullopt;
            }
            hasExpires = true;
        } else {
            return std::nullopt;
        }
    }
    if (!hasURL || !hasStatus || !hasStored || !hasExpires) return std::nullopt;
    entry.headers = HTTPHeaderParser::parse(text).fields();
    return entry;
}

// ---------------------------------------------------------------------------------------------------
// HTTPDownloadCache

const Ref<HTTPDownloadCache>& HTTPDownloadCache::sharedCache() {
    static const Ref<HTTPDownloadCache>* cache = new Ref<HTTPDownloadCache>(make<HTTPDownloadCache>());
    return *cache;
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

Ref<NSData> HTTPDownloadCache::cachedBodyForURL(const Ref<NSURL>& url) const {
    if (!cachedEntryForURL(url)) return nullptr;
    return NSData::dataWithContentsOfFile(NSString::stringWithUTF8String(existingEntryBase(url) + ".body"));
}

bool HTTPDownloadCache::isStale(const HTTPCacheEntryInfo& entry, double now) {
    return entry.expiryTime && now >= *entry.expiryTime;
}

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
    Ref<NSData> body = request.downloadDestinationPath()
                           ? NSData::dataWithContentsOfFile(request.downloadDestinationPath())
                           : request.responseData();
    if (!body) return;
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
    if (!writeAtomically(base + ".body", body->view()) || !writeAtomically(base + ".head", entry.text())) {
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
