#pragma once
// What the download cache's source files share beside the class: the names of entries, and the entries
// that the caches of the process keep on disk (HTTPDownloadCacheEntries.cpp), each charged to the disk
// budget. An entry is known by its base: "<store folder>/<digest>", the path of its files less ".head"
// and ".body".

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "Platform/Foundation/NSObject.h"

namespace http_download_cache {

// The name of the URL's entry files: the hexadecimal SHA-1 digest of the URL's text.
std::string keyOf(const Ref<NSURL>& url);
std::string keyOfText(std::string_view urlText);

// Opens the storage path if this process has not: empties its session store, reads its permanent store
// back (dropping what is no entry) and charges the entries found to the budget.
void openStorage(const std::string& storagePath);
// Whether the entry at the base is one that the caches keep.
bool isKept(const std::string& base);
// What an entry of a head and a body of these lengths takes on disk as the budget counts it: each file in
// whole blocks of 4 KiB, so that many small entries count what they take, not only what they hold.
size_t entryDiskBytes(size_t headBytes, size_t bodyBytes);
// Keeps the entry at the base, of bytes on disk in all (entryDiskBytes): makes room in the budget by dropping the entries
// used longest ago, then calls write, which writes the entry's files. Answers whether it is kept: not
// when it is larger than the whole budget or write fails (both logged, what is named for the log line),
// and then its files are removed. An entry kept at the base before is replaced.
bool keepEntry(const std::string& base, size_t bytes, std::string_view what, const std::function<bool()>& write);
// The entry at the base answered a request: it is now the one used last.
void entryUsed(const std::string& base);
// Removes the entry's files and gives back its charge.
void removeEntry(const std::string& base);
// Removes a store folder with its entries.
void removeStore(const std::string& storeFolder);
// Forgets every storage path opened and every entry charged (the files stay).
void forgetAll();

}  // namespace http_download_cache
