// What the HTTP client and the stand-in application server read from outside: the heads of answers,
// the download cache's entry records (as text, and as a store's files read back at its first use), and
// the server's ".settings" files and request paths.
#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "AnswerFolder.h"
#include "fuzz/FuzzHarnesses.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Network/HTTPDownloadCache.h"
#include "Platform/Network/HTTPDownloadCachePrivate.h"
#include "Platform/Network/HTTPHeaders.h"
#include "Platform/System/ResourceBudget.h"

namespace {

bool isWord(const std::string& text) {
    if (text.size() < 6) return false;
    for (char c : text) {
        if (!std::isalnum(static_cast<unsigned char>(c))) return false;
    }
    return true;
}

}  // namespace

int fuzzHTTPResponseHead(const uint8_t* data, size_t size) {
    constexpr const char* kHTTPName = "http_response_head";
    std::string_view text(reinterpret_cast<const char*>(data), size);
    // Line by line, as libcurl hands them over, and whole: the same head. What a line may make the parser
    // hold, which a request charges before it keeps the line, is at least what it then holds.
    HTTPHeaderParser lines;
    for (size_t start = 0; start < text.size();) {
        size_t end = text.find('\n', start);
        end = end == std::string_view::npos ? text.size() : end + 1;
        std::string_view line = text.substr(start, end - start);
        size_t most = lines.heldBytesWith(line);
        lines.addLine(line);
        FUZZ_CHECK(lines.heldBytes() <= most, kHTTPName, "a line made the parser hold more than its charge");
        start = end;
    }
    HTTPHeaderParser whole = HTTPHeaderParser::parse(text);
    FUZZ_CHECK(whole.statusCode() >= 0 && whole.statusCode() <= 999, kHTTPName, "a status code out of range");
    FUZZ_CHECK(lines.fields().size() <= kHTTPMaximumHeaderFields && whole.fields().size() <= kHTTPMaximumHeaderFields,
               kHTTPName, "a head kept more fields than its bound");
    for (const auto& [name, value] : lines.fields()) {
        FUZZ_CHECK(!name.empty() && name.find_first_of(": \t") == std::string::npos, kHTTPName, "a bad field name: " + name);
        FUZZ_CHECK(value.empty() || (value.front() != ' ' && value.back() != ' '), kHTTPName, "an untrimmed value: " + value);
    }

    // The fields written out read back as the same dictionary.
    Ref<HTTPHeaders> headers = lines.headers();
    Ref<HTTPHeaders> again = HTTPHeaderParser::parse(headers->headerLines()).headers();
    FUZZ_CHECK(again->isEqual(headers), kHTTPName, "the head written out reads back differently");

    // Descriptions never show the value of a secret field (credentials, cookies).
    std::string description = headers->description()->utf8();
    for (const auto& [key, value] : *headers) {
        const std::string& name = *key->stringStorage();
        const std::string& secret = *value->stringStorage();
        if (!HTTPHeaders::isSecretField(name) || !isWord(secret)) continue;
        bool elsewhere = false;
        for (const auto& [otherKey, otherValue] : *headers) {
            if (otherKey == key) continue;
            elsewhere = elsewhere || otherKey->stringStorage()->find(secret) != std::string::npos ||
                        otherValue->stringStorage()->find(secret) != std::string::npos;
        }
        FUZZ_CHECK(elsewhere || description.find(secret) == std::string::npos, kHTTPName, "the description shows " + secret);
    }
    return 0;
}

int fuzzHTTPCacheEntry(const uint8_t* data, size_t size) {
    constexpr const char* kHTTPName = "http_cache_entry";
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::optional<HTTPCacheEntryInfo> entry = HTTPCacheEntryInfo::fromText(text);

    // Read back from a store as a new process reads it: the head beside a body, under the name of its own
    // URL's digest when it has one. It stays an entry only when it reads as a record; else both go.
    const std::string storage = fuzzFolder() + "/http_cache_entry";
    const std::string store = storage + "/PermanentStore";
    std::error_code ignored;
    std::filesystem::remove_all(storage, ignored);
    std::filesystem::create_directories(store, ignored);
    std::string key = http_download_cache::keyOfText(entry ? entry->url : "no record");
    std::ofstream(store + "/" + key + ".head", std::ios::binary) << text;
    std::ofstream(store + "/" + key + ".body", std::ios::binary) << "body";
    HTTPDownloadCache::resetSharedCache();
    Ref<HTTPDownloadCache> cache = HTTPDownloadCache::cache();
    cache->setStoragePath(NSString::stringWithUTF8String(storage));
    cache->clearCachedResponsesForStoragePolicy(HTTPCacheForSessionDurationCacheStoragePolicy);
    bool kept = std::filesystem::exists(store + "/" + key + ".head", ignored);
    bool fits = size <= kHTTPDownloadCacheMaximumHeadBytes;
    FUZZ_CHECK(kept == (entry && fits), kHTTPName, kept ? "a head that is no record was kept" : "a record was dropped");
    FUZZ_CHECK(HTTPDownloadCache::diskBudget().inUse() == (kept ? size + 4 : 0), kHTTPName,
               "the budget does not count what the store keeps");
    HTTPDownloadCache::resetSharedCache();
    std::filesystem::remove_all(storage, ignored);

    if (!entry) return 0;
    FUZZ_CHECK(entry->statusCode >= 0 && entry->statusCode <= 999, kHTTPName, "a status code out of range");
    std::optional<HTTPCacheEntryInfo> again = HTTPCacheEntryInfo::fromText(entry->text());
    FUZZ_CHECK(again && *again == *entry, kHTTPName, "the record written out reads back differently: " + entry->text());
    HTTPDownloadCache::isStale(*entry, 0);
    return 0;
}

int fuzzAppServerSettings(const uint8_t* data, size_t size) {
    constexpr const char* kHTTPName = "app_server_settings";
    std::string_view text(reinterpret_cast<const char*>(data), size);
    std::string error;
    std::optional<appserver::AnswerSettings> settings = appserver::AnswerSettings::fromJSON(text, &error);
    if (settings) {
        FUZZ_CHECK(settings->status >= 100 && settings->status <= 599, kHTTPName, "a status out of range");
        FUZZ_CHECK(settings->delay >= 0 && settings->delay <= 600, kHTTPName, "a delay out of range");
        FUZZ_CHECK(settings->trickle >= 0 && settings->trickle <= 600, kHTTPName, "a trickle out of range");
        for (const auto& [name, value] : settings->headers) {
            FUZZ_CHECK(name.find_first_of(":\r\n") == std::string::npos && value.find_first_of("\r\n") == std::string::npos,
                       kHTTPName, "a header that would break the answer's head");
        }
    } else {
        FUZZ_CHECK(!error.empty(), kHTTPName, "refused without a reason");
    }
    // A path the server accepts stays inside its folder.
    if (appserver::AnswerFolder::isSafePath(text)) {
        FUZZ_CHECK(text.front() == '/' && text.find("/../") == std::string_view::npos && !text.ends_with("/..") &&
                       text.find('\0') == std::string_view::npos,
                   kHTTPName, "an unsafe path was accepted: " + std::string(text));
    }
    return 0;
}
