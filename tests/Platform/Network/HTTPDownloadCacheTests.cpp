// The download cache: fresh entries answer without the server, stale ones are asked about, and the
// request's policy decides.
#include <filesystem>

#include "tests/Platform/Network/NetworkTest.h"
#include "Platform/Network/HTTPDownloadCache.h"
#include "Platform/System/ApplicationHome.h"
#include "tests/support/TemporaryHome.h"

namespace {

// Every request shares one cache per test, with the cache's default storage path; logged() counts
// the requests the test server received, which shows whether an answer came from the server.
class HTTPDownloadCacheTest : public NetworkTest {
protected:
    // The cache policy is set here, while the storage policy keeps the request's default.
    Ref<HTTPRequest> cachedRequest(std::string_view path, int policy = HTTPUseDefaultCachePolicy) {
        auto request = makeRequest(path);
        request->setDownloadCache(cache);
        request->setCachePolicy(policy);
        return request;
    }
    size_t logged() const { return server.requests().size(); }

    Ref<HTTPDownloadCache> cache = HTTPDownloadCache::cache();
};

TEST_F(HTTPDownloadCacheTest, FreshEntriesAnswerAndStaleOnesAreAskedAbout) {
    server.writeFile("plan.json", R"({"plan": 1})");
    // The ETag is what the later revalidation sends back in If-None-Match.
    server.writeFile("plan.settings", R"({"headers": {"Cache-Control": "max-age=60", "ETag": "\"v1\""}})");
    auto first = cachedRequest("/plan");
    ASSERT_TRUE(runToEnd(first));
    EXPECT_FALSE(first->didUseCachedResponse());
    EXPECT_EQ(logged(), 1u);

    auto delegate = RecordingConnectionDelegate::delegate();
    auto second = cachedRequest("/plan");
    second->setDelegate(delegate);
    ASSERT_TRUE(runToEnd(second));
    EXPECT_TRUE(second->didUseCachedResponse());
    EXPECT_EQ(second->responseStatusCode(), 200);
    EXPECT_EQ(second->responseString()->utf8(), R"({"plan": 1})");
    EXPECT_EQ(second->responseHeaders()->headerNamed("ETag")->utf8(), "\"v1\"");
    // A cached answer still gives the delegate started, headers and finished, with nothing in
    // between.
    EXPECT_EQ(delegate->names(), (std::vector<std::string>{"started", "headers", "finished"}));
    EXPECT_EQ(logged(), 1u);

    // A minute later the entry is stale: the server is asked whether it changed, and says it has not.
    std::filesystem::remove(server.folder() + "/plan.json");
    // With the body file gone, the server can only answer the revalidation with this 304; the 200
    // status and body the request reports come from the entry.
    server.writeFile("plan.settings", R"({"status": 304, "headers": {"Cache-Control": "max-age=60"}})");
    // Moves past the 60 seconds of max-age.
    advance(61);
    auto third = cachedRequest("/plan");
    ASSERT_TRUE(runToEnd(third));
    EXPECT_EQ(logged(), 2u);
    EXPECT_EQ(server.requests().back().headers["If-None-Match"], "\"v1\"");
    EXPECT_TRUE(third->didUseCachedResponse());
    EXPECT_EQ(third->responseStatusCode(), 200);
    EXPECT_EQ(third->responseString()->utf8(), R"({"plan": 1})");
    // The 304's own max-age made the entry fresh again.
    auto fourth = cachedRequest("/plan");
    ASSERT_TRUE(runToEnd(fourth));
    EXPECT_EQ(logged(), 2u);
    EXPECT_TRUE(fourth->didUseCachedResponse());
}

TEST_F(HTTPDownloadCacheTest, ThePolicyDecidesBetweenTheEntryAndTheServer) {
    server.writeFile("stale.json", R"({"v": 1})");  // no cache headers: stale at once
    server.writeFile("kept.json", R"({"v": 2})");
    server.writeFile("kept.settings", R"({"headers": {"Cache-Control": "max-age=600"}})");
    server.writeFile("private.json", R"({"v": 3})");
    server.writeFile("private.settings", R"({"headers": {"Cache-Control": "no-store"}})");
    // Each path is fetched once with the default policy: no-store keeps /private out of the cache,
    // while /stale, having no cache headers, is kept although it is already stale.
    for (const char* path : {"/stale", "/kept", "/private"}) ASSERT_TRUE(runToEnd(cachedRequest(path)));
    EXPECT_TRUE(cache->cachedEntryForURL(server.url("/stale")));
    EXPECT_FALSE(cache->cachedEntryForURL(server.url("/private")));

    struct Case {
        const char* path;
        int policy;
        bool askedServer;
        bool fromCache;
        NSInteger error;
    };
    // Each row gives whether the server was asked, whether the cached answer was used, and the
    // error code or 0. OnlyLoadIfNotCached and DontLoad use even a stale entry, and DontLoad fails
    // only when there is no entry.
    const Case cases[] = {
        {"/stale", HTTPUseDefaultCachePolicy, true, false, 0},  // asked about; the server answers anew
        {"/kept", HTTPUseDefaultCachePolicy, false, true, 0},
        {"/kept", HTTPDoNotReadFromCacheCachePolicy, true, false, 0},
        {"/kept", HTTPAskServerIfModifiedCachePolicy, true, false, 0},
        {"/stale", HTTPOnlyLoadIfNotCachedCachePolicy, false, true, 0},
        {"/stale", HTTPDontLoadCachePolicy, false, true, 0},
        {"/private", HTTPDontLoadCachePolicy, false, false, HTTPNotInCacheErrorType},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " " + std::to_string(c.policy));
        size_t before = logged();
        auto request = cachedRequest(c.path, c.policy);
        ASSERT_TRUE(runToEnd(request));
        EXPECT_EQ(logged() > before, c.askedServer);
        EXPECT_EQ(request->didUseCachedResponse(), c.fromCache);
        EXPECT_EQ(request->error() ? request->error()->code() : 0, c.error);
    }
    // Not kept when the request says so; kept for ever when the cache ignores the server's headers.
    ASSERT_TRUE(runToEnd(cachedRequest("/private?x", HTTPDoNotWriteToCacheCachePolicy)));
    EXPECT_FALSE(cache->cachedEntryForURL(server.url("/private?x")));
    // From here the cache keeps even a no-store answer and treats it as fresh, so a year later it
    // still answers without the server.
    cache->setShouldRespectCacheControlHeaders(false);
    ASSERT_TRUE(runToEnd(cachedRequest("/private")));
    advance(86400 * 365);
    size_t before = logged();
    auto again = cachedRequest("/private");
    ASSERT_TRUE(runToEnd(again));
    EXPECT_TRUE(again->didUseCachedResponse());
    EXPECT_EQ(logged(), before);
}

// A kept body meets the limit of where it goes now.
TEST_F(HTTPDownloadCacheTest, AKeptBodyMeetsTheLimitOfWhereItGoes) {
    std::string content(100000, 'm');
    server.writeFile("media.bin", content);
    server.writeFile("media.bin.settings", R"({"headers": {"Cache-Control": "max-age=600"}})");
    std::string folder = environment.home().root() + "/downloads";
    auto first = cachedRequest("/media.bin");
    ASSERT_TRUE(runToEnd(first));
    ASSERT_FALSE(first->error());

    auto inMemory = cachedRequest("/media.bin");
    // The limit is one byte under the body's size, so the kept body is refused with
    // HTTPResponseTooLargeErrorType and no partial data is delivered.
    inMemory->setMaximumResponseDataSize(content.size() - 1);
    ASSERT_TRUE(runToEnd(inMemory));
    EXPECT_TRUE(inMemory->didUseCachedResponse());
    ASSERT_TRUE(inMemory->error());
    EXPECT_EQ(inMemory->error()->code(), HTTPResponseTooLargeErrorType);
    EXPECT_EQ(inMemory->responseData()->length(), 0u);

    auto again = cachedRequest("/media.bin");
    // The same entry written to a file is not held to that limit, and the temporary download file
    // is gone afterwards.
    again->setDownloadDestinationPath(ns(folder + "/second.bin"));
    ASSERT_TRUE(runToEnd(again));
    EXPECT_TRUE(again->didUseCachedResponse());
    EXPECT_FALSE(again->error());
    EXPECT_EQ(std::filesystem::file_size(folder + "/second.bin"), content.size());
    EXPECT_FALSE(std::filesystem::exists(again->temporaryFileDownloadPath()->utf8()));
    // Only the first request ever reached the server.
    EXPECT_EQ(logged(), 1u);
}

TEST_F(HTTPDownloadCacheTest, AnUnreachableServerFallsBackToTheEntryAndStoresAreSeparate) {
    Ref<NSURL> url;
    {
        // This server lives only inside this block; once the block ends, the URL cannot be
        // reached.
        AppServer gone;
        gone.writeFile("offline.json", R"({"offline": true})");
        url = gone.url("/offline");
        auto request = HTTPRequest::requestWithURL(url);
        request->setDownloadCache(cache);
        // The entry is kept for one second in the permanent store, so advance(2) below makes it
        // stale.
        request->setSecondsToCache(1);
        request->setCacheStoragePolicy(HTTPCachePermanentlyCacheStoragePolicy);
        ASSERT_TRUE(runToEnd(request));
        HTTPTransferEngine::main().reset();
    }
    advance(2);
    // Without the fallback flag, the stale entry is revalidated, the connection fails and its
    // error is returned; with the flag, the entry answers instead.
    for (bool fallback : {false, true}) {
        SCOPED_TRACE(fallback);
        auto request = HTTPRequest::requestWithURL(url);
        request->setDownloadCache(cache);
        if (fallback) request->setCachePolicy(HTTPAskServerIfModifiedWhenStaleCachePolicy | HTTPFallbackToCacheIfLoadFailsCachePolicy);
        ASSERT_TRUE(runToEnd(request));
        EXPECT_EQ(request->didUseCachedResponse(), fallback);
        EXPECT_EQ(request->error() ? request->error()->code() : 0, fallback ? NSInteger(0) : NSInteger(HTTPConnectionFailureErrorType));
        if (fallback) {
            EXPECT_EQ(request->responseString()->utf8(), R"({"offline": true})");
        }
    }
    // Only the permanent store holds the entry, so clearing the session store keeps it and
    // clearing the permanent store removes it.
    std::string permanent = cache->storagePath()->utf8() + "/PermanentStore";
    EXPECT_FALSE(std::filesystem::is_empty(permanent));
    cache->clearCachedResponsesForStoragePolicy(HTTPCacheForSessionDurationCacheStoragePolicy);
    EXPECT_TRUE(cache->cachedEntryForURL(url));
    cache->clearCachedResponsesForStoragePolicy(HTTPCachePermanentlyCacheStoragePolicy);
    EXPECT_FALSE(cache->cachedEntryForURL(url));
    // A cache made without a path lives under the application's caches folder.
    EXPECT_EQ(cache->storagePath()->utf8(), ApplicationHome::cachesPath() + "/HTTPDownloadCache");
}

}  // namespace
