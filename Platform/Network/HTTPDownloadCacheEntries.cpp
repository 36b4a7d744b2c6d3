// The entries that the download caches of the process keep on disk: read back from a store at its first
// use, charged to the disk budget while they are kept, and dropped, those used longest ago first, when a
// new one needs room.
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "Platform/Foundation/BoundedFileRead.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Network/HTTPDownloadCache.h"
#include "Platform/Network/HTTPDownloadCachePrivate.h"
#include "Platform/System/ResourceBudget.h"

namespace {

namespace fs = std::filesystem;

struct KeptEntry {
    uint64_t order = 0;  // larger: used later
    ResourceBudget::Charge charge;
};

// Every entry kept, by base, and the bases by the order of their last use; one lock for both and for the
// files of the entries while they are written or removed.
struct Entries {
    std::mutex mutex;
    std::set<std::string> openedPaths;
    std::map<std::string, KeptEntry> byBase;
    std::map<uint64_t, std::string> byOrder;
    uint64_t nextOrder = 1;
};

Entries& keptEntries() {
    static auto* kept = new Entries();
    return *kept;
}

void removeFiles(const std::string& base) {
    std::error_code ignored;
    fs::remove(base + ".head", ignored);
    fs::remove(base + ".body", ignored);
}

// Forgets the entry (its charge goes back); its files stay. The lock is held.
void forgetEntry(Entries& all, const std::string& base) {
    auto found = all.byBase.find(base);
    if (found == all.byBase.end()) return;
    all.byOrder.erase(found->second.order);
    all.byBase.erase(found);
}

void rememberEntry(Entries& all, const std::string& base, ResourceBudget::Charge charge) {
    uint64_t order = all.nextOrder++;
    all.byBase[base] = KeptEntry{order, std::move(charge)};
    all.byOrder[order] = base;
}

// Charges the bytes, dropping the entries used longest ago until they fit. The lock is held.
ResourceBudget::Charge chargeMakingRoom(Entries& all, size_t bytes) {
    ResourceBudget& budget = HTTPDownloadCache::diskBudget();
    size_t droppedCount = 0, droppedBytes = 0;
    ResourceBudget::Charge charge = budget.charge(bytes);
    while (!charge && !all.byOrder.empty()) {
        std::string oldest = all.byOrder.begin()->second;
        droppedBytes += all.byBase[oldest].charge.bytes();
        ++droppedCount;
        forgetEntry(all, oldest);
        removeFiles(oldest);
        charge = budget.charge(bytes);
    }
    if (droppedCount > 0) {
        NSLog("The download cache dropped its entries used longest ago: %zu, of %zu bytes, to keep within %s of "
              "%zu bytes",
              droppedCount, droppedBytes, budget.name(), budget.limit());
    }
    return charge;
}

bool isDigestName(std::string_view name) {
    return name.size() == 40 && name.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

// What a store's folder holds that is no entry, for one log line.
struct Dropped {
    size_t count = 0;
    std::string first;  // the first file's name and why

    void add(const std::string& name, const char* why) {
        if (count++ == 0) first = name + " (" + why + ")";
    }
};

struct FoundEntry {
    std::string base;
    size_t bytes = 0;
    fs::file_time_type lastUse;
};

// Why the pair of files at the base is no entry; null when it is one. Their kinds were checked.
const char* damage(const std::string& base, const std::string& key, size_t headBytes, size_t bodyBytes) {
    if (headBytes > kHTTPDownloadCacheMaximumHeadBytes) return "its head is too long";
    if (bodyBytes > HTTPDownloadCache::diskBudget().limit()) return "its body is larger than the cache may keep";
    Ref<NSData> head = readBoundedRegularFile(ns(base + ".head"),
                                              kHTTPDownloadCacheMaximumHeadBytes);
    if (!head) return "its head cannot be read";
    std::optional<HTTPCacheEntryInfo> entry = HTTPCacheEntryInfo::fromText(head->view());
    if (!entry) return "its head is no record";
    if (http_download_cache::keyOfText(entry->url) != key) return "its head is another URL's";
    return nullptr;
}

// Reads a permanent store back: the entries found, oldest use first; what is no entry is removed.
std::vector<FoundEntry> readStore(const std::string& folder) {
    std::vector<FoundEntry> found;
    std::error_code error;
    fs::file_status status = fs::symlink_status(folder, error);
    if (error || status.type() == fs::file_type::not_found) return found;
    Dropped dropped;
    if (status.type() != fs::file_type::directory) {
        fs::remove(folder, error);
        NSLog("The download cache removed %s: it is not a folder", folder);
        return found;
    }
    // The files of each entry: head and body sizes, or why one of them is no file of an entry.
    struct Pair {
        std::optional<size_t> head, body;
        fs::file_time_type headTime;
        const char* broken = nullptr;
    };
    std::map<std::string, Pair> pairs;
    std::vector<std::string> removed;
    // The walk lists the files of the most entries that the budget can keep (each takes a block at least,
    // for its head) and one more, which tells that the folder holds more than the caches wrote: what lies
    // past it is left unread, so that a folder of any size costs no more than a full cache.
    const size_t mostFiles = 2 * (HTTPDownloadCache::diskBudget().limit() / http_download_cache::entryDiskBytes(1, 0));
    size_t listed = 0;
    bool cut = false;
    for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
        if (listed++ == mostFiles) {
            cut = true;
            break;
        }
        const fs::path& path = it->path();
        std::string key = path.stem().string();
        std::string extension = path.extension().string();
        std::error_code kindError;
        bool regular = it->symlink_status(kindError).type() == fs::file_type::regular;
        if (!isDigestName(key) || (extension != ".head" && extension != ".body")) {
            dropped.add(path.filename().string(), "not an entry's file");
            removed.push_back(path.string());
            continue;
        }
        Pair& pair = pairs[key];
        struct stat info {};
        if (!regular || ::lstat(path.c_str(), &info) != 0) {
            pair.broken = "a file of it is not a regular file";
            removed.push_back(path.string());
        } else if (extension == ".head") {
            pair.head = static_cast<size_t>(info.st_size);
            pair.headTime = it->last_write_time(kindError);
        } else {
            pair.body = static_cast<size_t>(info.st_size);
        }
    }
    // Not followed: a link or a folder goes, never what it leads to.
    for (const std::string& path : removed) {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    for (const auto& [key, pair] : pairs) {
        // The other file of an entry may lie past the cut: the entry is neither read nor removed.
        if (cut && !pair.broken && (!pair.head || !pair.body)) continue;
        std::string base = folder + "/" + key;
        const char* why = pair.broken ? pair.broken
                          : !pair.head ? "it has no head"
                          : !pair.body ? "it has no body"
                                       : damage(base, key, *pair.head, *pair.body);
        if (why) {
            dropped.add(key, why);
            removeFiles(base);
            continue;
        }
        found.push_back({base, http_download_cache::entryDiskBytes(*pair.head, *pair.body), pair.headTime});
    }
    if (dropped.count > 0) {
        NSLog("The download cache dropped %zu damaged entries or stray files of %s, the first %s", dropped.count,
              folder, dropped.first);
    }
    if (cut) {
        NSLog("The download cache read %zu files of %s, as many as its entries can take; it holds more, which are "
              "left unread",
              mostFiles, folder);
    }
    std::sort(found.begin(), found.end(), [](const FoundEntry& a, const FoundEntry& b) { return a.lastUse < b.lastUse; });
    return found;
}

}  // namespace

ResourceBudget& HTTPDownloadCache::diskBudget() {
    static auto* budget = new ResourceBudget("the download caches' disk", kHTTPDownloadCacheDiskBudget);
    return *budget;
}

namespace http_download_cache {

size_t entryDiskBytes(size_t headBytes, size_t bodyBytes) {
    constexpr size_t kBlock = 4096;
    auto blocks = [](size_t bytes) { return (bytes / kBlock + (bytes % kBlock != 0)) * kBlock; };
    return blocks(headBytes) + blocks(bodyBytes);
}

void openStorage(const std::string& storagePath) {
    Entries& all = keptEntries();
    std::lock_guard lock(all.mutex);
    if (!all.openedPaths.insert(storagePath).second) return;
    // Entries kept for the session belong to an earlier process.
    std::error_code ignored;
    fs::remove_all(storagePath + "/SessionStore", ignored);
    for (FoundEntry& entry : readStore(storagePath + "/PermanentStore")) {
        forgetEntry(all, entry.base);
        ResourceBudget::Charge charge = chargeMakingRoom(all, entry.bytes);
        if (!charge) {
            removeFiles(entry.base);
            continue;
        }
        rememberEntry(all, entry.base, std::move(charge));
    }
}

bool isKept(const std::string& base) {
    Entries& all = keptEntries();
    std::lock_guard lock(all.mutex);
    return all.byBase.count(base) > 0;
}

bool keepEntry(const std::string& base, size_t bytes, std::string_view what, const std::function<bool()>& write) {
    Entries& all = keptEntries();
    std::lock_guard lock(all.mutex);
    forgetEntry(all, base);
    ResourceBudget& budget = HTTPDownloadCache::diskBudget();
    if (bytes > budget.limit()) {
        removeFiles(base);
        NSLog("The download cache does not keep %s: its %zu bytes are more than %s of %zu bytes", what, bytes,
              budget.name(), budget.limit());
        return false;
    }
    ResourceBudget::Charge charge = chargeMakingRoom(all, bytes);
    if (!charge || !write()) {
        removeFiles(base);
        if (charge) NSLog("The download cache could not write %s; it is not kept", what);
        return false;
    }
    rememberEntry(all, base, std::move(charge));
    return true;
}

void entryUsed(const std::string& base) {
    Entries& all = keptEntries();
    std::lock_guard lock(all.mutex);
    auto found = all.byBase.find(base);
    if (found == all.byBase.end()) return;
    ResourceBudget::Charge charge = std::move(found->second.charge);
    forgetEntry(all, base);
    rememberEntry(all, base, std::move(charge));
    // The next process reads the order of use from the heads' times.
    ::utimensat(AT_FDCWD, (base + ".head").c_str(), nullptr, AT_SYMLINK_NOFOLLOW);
}

void removeEntry(const std::string& base) {
    Entries& all = keptEntries();
    std::lock_guard lock(all.mutex);
    forgetEntry(all, base);
    removeFiles(base);
}

void removeStore(const std::string& storeFolder) {
    Entries& all = keptEntries();
    std::lock_guard lock(all.mutex);
    std::string prefix = storeFolder + "/";
    for (auto it = all.byBase.lower_bound(prefix); it != all.byBase.end() && it->first.starts_with(prefix);) {
        all.byOrder.erase(it->second.order);
        it = all.byBase.erase(it);
    }
    std::error_code ignored;
    fs::remove_all(storeFolder, ignored);
}

void forgetAll() {
    Entries& all = keptEntries();
    std::lock_guard lock(all.mutex);
    all.byBase.clear();
    all.byOrder.clear();
    all.openedPaths.clear();
}

}  // namespace http_download_cache
