// What the download cache and downloads leave on disk: the caches' entries keep within one budget, the
// entries used longest ago dropped first; a store is read back as outside input at its first use; and a
// write that fails (a file size limit, as on a disk that is filling) fails the request or drops the entry,
// leaving the previous file whole and no part of the new one.
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/Foundation/NSLog.h"
#include "Platform/Network/HTTPDownloadCache.h"
#include "Platform/Network/HTTPDownloadCachePrivate.h"
#include "Platform/System/ResourceBudget.h"
#include "tests/Platform/Network/NetworkTest.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/TemporaryHome.h"

namespace {

namespace fs = std::filesystem;

std::string wholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The names of the files in a folder; empty when there is none.
std::set<std::string> namesIn(const std::string& folder) {
    std::set<std::string> names;
    std::error_code missing;
    for (fs::directory_iterator it(folder, missing), end; !missing && it != end; it.increment(missing)) {
        names.insert(it->path().filename().string());
    }
    return names;
}

// The bytes that the regular files below a folder take, in whole blocks of 4 KiB each.
size_t bytesOnDisk(const std::string& folder) {
    size_t bytes = 0;
    std::error_code missing;
    for (fs::recursive_directory_iterator it(folder, missing), end; !missing && it != end; it.increment(missing)) {
        if (it->is_regular_file()) bytes += (it->file_size() + 4095) / 4096 * 4096;
    }
    return bytes;
}

class HTTPDownloadCacheDiskTest : public NetworkTest {
protected:
    void SetUp() override {
        NSLogSetOutput([lines = console](const std::string& text) { lines->push_back(text); });
    }
    void TearDown() override {
        HTTPDownloadCache::diskBudget().setLimit(0);
        NetworkTest::TearDown();
    }

    Ref<HTTPRequest> cachedRequest(std::string_view path, int storagePolicy = HTTPCacheForSessionDurationCacheStoragePolicy) {
        auto request = makeRequest(path);
        request->setDownloadCache(cache);
        request->setCacheStoragePolicy(storagePolicy);
        return request;
    }
    // Serves the body at the path, fresh for ten minutes.
    void serve(const std::string& name, const std::string& body) {
        server.writeFile(name + ".json", body);
        server.writeFile(name + ".settings", R"({"headers": {"Cache-Control": "max-age=600"}})");
    }
    bool kept(std::string_view path) const { return cache->cachedEntryForURL(server.url(path)).has_value(); }
    std::string keyOf(std::string_view path) const { return http_download_cache::keyOfText(server.urlText(path)); }
    std::string store(int storagePolicy) const {
        return cache->storagePath()->utf8() +
               (storagePolicy == HTTPCachePermanentlyCacheStoragePolicy ? "/PermanentStore" : "/SessionStore");
    }
    bool logged(const std::string& text) const {
        return std::any_of(console->begin(), console->end(),
                           [&](const std::string& line) { return line.find(text) != std::string::npos; });
    }

    Ref<HTTPDownloadCache> cache = HTTPDownloadCache::cache();
    std::shared_ptr<std::vector<std::string>> console = std::make_shared<std::vector<std::string>>();
};

TEST_F(HTTPDownloadCacheDiskTest, EntriesKeepWithinTheBudgetDroppingThoseUsedLongestAgo) {
    for (const char* name : {"a", "b", "c", "d"}) serve(name, std::string(10000, name[0]));
    // Room for three entries of 10,000 bytes and their heads (16 KiB each in blocks of 4 KiB), not four.
    HTTPDownloadCache::diskBudget().setLimit(55000);
    for (const char* path : {"/a", "/b", "/c"}) ASSERT_TRUE(runToEnd(cachedRequest(path)));
    EXPECT_TRUE(kept("/a") && kept("/b") && kept("/c"));
    // Answered from the cache, /a is used later than /b.
    auto used = cachedRequest("/a");
    ASSERT_TRUE(runToEnd(used));
    EXPECT_TRUE(used->didUseCachedResponse());

    ASSERT_TRUE(runToEnd(cachedRequest("/d")));
    EXPECT_FALSE(kept("/b"));
    EXPECT_TRUE(kept("/a") && kept("/c") && kept("/d"));
    EXPECT_FALSE(fs::exists(store(0) + "/" + keyOf("/b") + ".body"));
    EXPECT_TRUE(logged("The download cache dropped its entries used longest ago: 1,"));
    EXPECT_EQ(HTTPDownloadCache::diskBudget().inUse(), bytesOnDisk(cache->storagePath()->utf8()));

    // An answer larger than the whole budget is not kept, and the URL's earlier entry goes with it.
    server.writeFile("a.json", std::string(60000, 'A'));
    auto larger = cachedRequest("/a");
    larger->setCachePolicy(HTTPDoNotReadFromCacheCachePolicy);
    ASSERT_TRUE(runToEnd(larger));
    EXPECT_EQ(larger->responseData()->length(), 60000u);
    EXPECT_FALSE(kept("/a"));
    EXPECT_TRUE(logged("The download cache does not keep the answer of " + server.urlText("/a")));
    EXPECT_TRUE(kept("/c") && kept("/d"));
    EXPECT_EQ(HTTPDownloadCache::diskBudget().inUse(), bytesOnDisk(cache->storagePath()->utf8()));

    // Small answers count the blocks that they take, not the bytes that they hold: 64 KiB keep eight
    // entries of a few bytes, a block for the head and one for the body each.
    HTTPDownloadCache::diskBudget().setLimit(64 << 10);
    for (int i = 0; i < 12; ++i) {
        serve("small" + std::to_string(i), "{}");
        ASSERT_TRUE(runToEnd(cachedRequest("/small" + std::to_string(i))));
    }
    int smallKept = 0;
    for (int i = 0; i < 12; ++i) smallKept += kept("/small" + std::to_string(i));
    EXPECT_EQ(smallKept, 8);
    EXPECT_EQ(HTTPDownloadCache::diskBudget().inUse(), bytesOnDisk(cache->storagePath()->utf8()));
}

// A body saved to a file is not copied into the cache, and makes the URL's earlier entry go; an entry
// kept from memory answers a download by a file written whole into place.
TEST_F(HTTPDownloadCacheDiskTest, ADownloadToAFileIsOnDiskOnce) {
    serve("media", std::string(50000, 'm'));
    std::string folder = environment.home().home() + "/Documents/downloads";
    ASSERT_TRUE(runToEnd(cachedRequest("/media")));
    ASSERT_TRUE(kept("/media"));

    auto fromCache = cachedRequest("/media");
    fromCache->setDownloadDestinationPath(ns(folder + "/copy.bin"));
    ASSERT_TRUE(runToEnd(fromCache));
    EXPECT_TRUE(fromCache->didUseCachedResponse());
    EXPECT_EQ(wholeFile(folder + "/copy.bin"), std::string(50000, 'm'));
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{"copy.bin"}));

    auto download = cachedRequest("/media", HTTPCachePermanentlyCacheStoragePolicy);
    download->setCachePolicy(HTTPDoNotReadFromCacheCachePolicy);
    download->setDownloadDestinationPath(ns(folder + "/media.bin"));
    ASSERT_TRUE(runToEnd(download));
    ASSERT_FALSE(download->error());
    EXPECT_EQ(fs::file_size(folder + "/media.bin"), 50000u);
    EXPECT_FALSE(kept("/media"));
    EXPECT_EQ(bytesOnDisk(cache->storagePath()->utf8()), 0u);
    EXPECT_EQ(HTTPDownloadCache::diskBudget().inUse(), 0u);
}

// A store is read at its first use in a process: its entries are charged to the budget (the oldest
// dropped when they do not fit), and whatever is no entry is removed with a log line, without blocking
// on what is not a regular file.
TEST_F(HTTPDownloadCacheDiskTest, AStoreIsReadBackAsOutsideInputAtItsFirstUse) {
    cache->setStoragePath(ns(environment.home().home() + "/Library/Caches/plans"));
    const int permanent = HTTPCachePermanentlyCacheStoragePolicy;
    for (const char* name : {"one", "two", "three", "four", "five", "six"}) serve(name, std::string(1000, name[0]));
    for (const char* path : {"/one", "/two", "/three", "/four", "/five", "/six"}) {
        ASSERT_TRUE(runToEnd(cachedRequest(path, permanent)));
    }
    serve("session", "kept for the session");
    ASSERT_TRUE(runToEnd(cachedRequest("/session")));
    ASSERT_TRUE(fs::exists(store(HTTPCacheForSessionDurationCacheStoragePolicy)));
    std::string folder = store(permanent);
    auto base = [&](const char* path) { return folder + "/" + keyOf(path); };

    // What a crash, a full disk or someone else leaves in the store.
    HTTPDownloadCache::resetSharedCache();
    EXPECT_EQ(HTTPDownloadCache::diskBudget().inUse(), 0u);
    // Cut within its URL.
    std::string head = wholeFile(base("/two") + ".head");
    std::ofstream(base("/two") + ".head", std::ios::trunc) << head.substr(0, 32);
    fs::remove(base("/three") + ".body");
    ASSERT_EQ(::mkfifo((base("/three") + ".body").c_str(), 0600), 0);
    fs::remove(base("/four") + ".body");
    std::ofstream(environment.home().root() + "/secret") << "secret";
    fs::remove(base("/five") + ".head");
    fs::create_symlink(environment.home().root() + "/secret", base("/five") + ".head");
    fs::copy_file(base("/one") + ".head", base("/six") + ".head", fs::copy_options::overwrite_existing);
    std::ofstream(base("/huge") + ".head") << std::string(kHTTPDownloadCacheMaximumHeadBytes + 1, 'x');
    std::ofstream(base("/huge") + ".body") << "x";
    std::ofstream(base("/one") + ".body.tmp-123") << "half";
    std::ofstream(folder + "/." + keyOf("/one") + ".body-0123456789abcdef.tmp") << "half";  // as a write cut short leaves
    fs::create_directory(folder + "/stray");

    EXPECT_TRUE(kept("/one"));
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{keyOf("/one") + ".head", keyOf("/one") + ".body"}));
    EXPECT_FALSE(fs::exists(store(HTTPCacheForSessionDurationCacheStoragePolicy)));
    EXPECT_EQ(wholeFile(environment.home().root() + "/secret"), "secret");
    EXPECT_TRUE(logged("The download cache dropped 9 damaged entries or stray files of " + folder));
    for (const char* path : {"/two", "/three", "/four", "/five", "/six"}) EXPECT_FALSE(kept(path)) << path;
    EXPECT_EQ(HTTPDownloadCache::diskBudget().inUse(), bytesOnDisk(folder));

    // Two entries, but room for one: the one used longest ago goes.
    ASSERT_TRUE(runToEnd(cachedRequest("/two", permanent)));
    fs::last_write_time(base("/one") + ".head", fs::file_time_type::clock::now() - std::chrono::hours(1));
    size_t two = bytesOnDisk(folder) - http_download_cache::entryDiskBytes(fs::file_size(base("/one") + ".head"),
                                                                           fs::file_size(base("/one") + ".body"));
    HTTPDownloadCache::resetSharedCache();
    HTTPDownloadCache::diskBudget().setLimit(two + 100);
    EXPECT_TRUE(kept("/two"));
    EXPECT_FALSE(kept("/one"));
    EXPECT_EQ(namesIn(folder), (std::set<std::string>{keyOf("/two") + ".head", keyOf("/two") + ".body"}));
    EXPECT_TRUE(logged("The download cache dropped its entries used longest ago: 1,"));
}

// A store of far more files than the entries its budget allows is read only as far as a full cache goes:
// the walk stops past the files of the most entries (two for each 4 KiB of the budget), with a log line,
// leaving the rest unread and holding nothing of them.
TEST_F(HTTPDownloadCacheDiskTest, AStoreOfMoreFilesThanTheBudgetAllowsIsReadOnlyAsFarAsAFullCache) {
    cache->setStoragePath(ns(environment.home().home() + "/Library/Caches/crowded"));
    const std::string folder = store(HTTPCachePermanentlyCacheStoragePolicy);
    fs::create_directories(folder);
    constexpr size_t kFiles = 2000;
    for (size_t i = 0; i < kFiles; ++i) std::ofstream(folder + "/stray-" + std::to_string(i)) << "x";
    HTTPDownloadCache::diskBudget().setLimit(16 * 4096);  // 16 entries, 32 files
    EXPECT_FALSE(kept("/anything"));  // the store's first use reads it back
    EXPECT_GE(namesIn(folder).size(), kFiles - 33);
    EXPECT_TRUE(logged("The download cache read 32 files of " + folder + ", as many as its entries can take"));
    EXPECT_EQ(HTTPDownloadCache::diskBudget().inUse(), 0u);
}

// Under a file size limit every write of a download or of the cache fails cleanly: the request fails
// (or the entry is not kept) with a log line naming the system's reason, the file that was there before
// is whole, and no part of the new one is left.
TEST_F(HTTPDownloadCacheDiskTest, WritesPastAFileSizeLimitFailCleanly) {
    const size_t limit = 1 << 20;
    serve("big", std::string(2 * limit, 'b'));
    serve("mid", std::string(limit + 1000, 'm'));
    std::string folder = environment.home().home() + "/Documents/downloads";
    fs::create_directories(folder);
    std::string destination = folder + "/big.bin";
    std::ofstream(destination) << "previous";
    ASSERT_TRUE(runToEnd(cachedRequest("/mid")));  // kept while there is no limit
    ASSERT_TRUE(kept("/mid"));
    const std::string tooLarge = std::strerror(EFBIG);

    FileSizeLimit fileSizeLimit(limit);
    for (bool resume : {false, true}) {
        SCOPED_TRACE(resume);
        auto download = makeRequest("/big");
        download->setDownloadDestinationPath(ns(destination));
        download->setAllowResumeForFileDownloads(resume);
        ASSERT_TRUE(runToEnd(download));
        ASSERT_TRUE(download->error());
        EXPECT_EQ(download->error()->code(), HTTPFileManagementErrorType);
        EXPECT_NE(download->error()->localizedDescription()->utf8().find(tooLarge), std::string::npos);
        EXPECT_EQ(wholeFile(destination), "previous");
        EXPECT_EQ(namesIn(folder), std::set<std::string>{"big.bin"});
    }
    EXPECT_TRUE(logged("The request for " + server.urlText("/big") + " failed: cannot write " + destination +
                       ".download: " + tooLarge));

    // From the cache into a file.
    auto fromCache = cachedRequest("/mid");
    fromCache->setDownloadDestinationPath(ns(destination));
    ASSERT_TRUE(runToEnd(fromCache));
    EXPECT_TRUE(fromCache->didUseCachedResponse());
    ASSERT_TRUE(fromCache->error());
    EXPECT_EQ(fromCache->error()->code(), HTTPFileManagementErrorType);
    EXPECT_EQ(wholeFile(destination), "previous");
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"big.bin"});

    // Into the cache: the answer is the request's all the same, and the entry is not kept.
    auto inMemory = cachedRequest("/big");
    ASSERT_TRUE(runToEnd(inMemory));
    EXPECT_FALSE(inMemory->error());
    EXPECT_EQ(inMemory->responseData()->length(), 2 * limit);
    EXPECT_FALSE(kept("/big"));
    EXPECT_EQ(namesIn(store(0)), (std::set<std::string>{keyOf("/mid") + ".head", keyOf("/mid") + ".body"}));
    EXPECT_TRUE(logged("The download cache could not write " + store(0) + "/" + keyOf("/big") + ".body"));
    EXPECT_EQ(HTTPDownloadCache::diskBudget().inUse(), bytesOnDisk(cache->storagePath()->utf8()));
}

}  // namespace
