/*
 * Implements file and folder operations on top of POSIX calls and std::filesystem, reporting
 * failures as POSIX-coded NSErrors that carry the path. The standard folders are built from
 * ApplicationHome paths in NSSearchPathForDirectoriesInDomains. URLsForDirectoryInDomains and
 * contentsOfDirectoryAtURL wrap path-based results as file URLs, and contentsOfDirectoryAtURL
 * calls fileExistsAtPath to mark directories. The manager holds no state; defaultManager hands out
 * one shared instance.
 */
#include "Platform/Foundation/NSFileManager.h"

#include <errno.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/System/ApplicationHome.h"

K_DEFINE_CLASS(NSFileManager)

namespace {

Ref<NSError> errorFor(const std::error_code& code, const Ref<NSString>& path) {
    // A failure that arrives with an empty error_code is reported as EIO, so the caller never sees
    // an error with code 0.
    return NSError::errorWithPOSIXCode(code.value() ? code.value() : EIO, path);
}

void setError(Ref<NSError>* error, const std::error_code& code, const Ref<NSString>& path) {
    if (error) *error = errorFor(code, path);
}

}  // namespace

Ref<NSArray> NSSearchPathForDirectoriesInDomains(NSSearchPathDirectory directory, NSSearchPathDomainMask domains,
                                                 bool expandTilde) {
    // Only the user's domain has folders; any mask without NSUserDomainMask yields an empty array.
    if (!(domains & NSUserDomainMask)) return NSArray::array();
    const char* folder = nullptr;
    switch (directory) {
        case NSLibraryDirectory: folder = "/Library"; break;
        case NSDocumentDirectory: folder = "/Documents"; break;
        case NSCachesDirectory: folder = "/Library/Caches"; break;
    }
    // A directory value outside the three handled cases leaves folder null and also yields an
    // empty array.
    if (!folder) return NSArray::array();
    // With home "/h", NSCachesDirectory gives "/h/Library/Caches"; without expansion it gives
    // "~/Library/Caches".
    std::string base = expandTilde ? ApplicationHome::path() : std::string("~");
    return NSArray::arrayWithObject(ns(base + folder));
}

Ref<NSString> NSHomeDirectory() { return ns(ApplicationHome::path()); }

Ref<NSString> NSTemporaryDirectory() { return ns(ApplicationHome::temporaryPath() + "/"); }

Ref<NSFileManager> NSFileManager::defaultManager() {
    // The Ref lives in a heap object that is never destroyed, so the manager stays usable during
    // static destruction.
    static const Ref<NSFileManager>* manager = new Ref<NSFileManager>(make<NSFileManager>());
    return *manager;
}

bool NSFileManager::fileExistsAtPath(const Ref<NSString>& path, bool* isDirectory) const {
    if (!path) return false;
    struct stat status {};
    // stat follows symbolic links. A missing or unreachable path answers false and leaves
    // *isDirectory untouched.
    if (::stat(path->UTF8String(), &status) != 0) return false;
    if (isDirectory) *isDirectory = S_ISDIR(status.st_mode);
    return true;
}

bool NSFileManager::createDirectoryAtPath(const Ref<NSString>& path, bool withIntermediateDirectories,
                                          Ref<NSError>* error) const {
    if (!path) return false;
    // Folders are the user's alone (mode 0700), as everything the program makes in its home.
    std::error_code code;
    if (withIntermediateDirectories) {
        if (ApplicationHome::makeFolder(path->utf8(), &code)) return true;
    } else if (::mkdir(path->UTF8String(), 0700) == 0) {
        return true;
    } else {
        // errno is read right after mkdir, before any other call can change it.
        code = std::error_code(errno, std::generic_category());
    }
    // When makeFolder fails without setting a code, the error falls back to ENOTDIR.
    setError(error, code ? code : std::make_error_code(std::errc::not_a_directory), path);
    return false;
}

Ref<NSArray> NSFileManager::contentsOfDirectoryAtPath(const Ref<NSString>& path, Ref<NSError>* error) const {
    if (!path) return nullptr;
    std::error_code code;
    std::vector<std::string> names;
    // The iterator reports errors through code instead of throwing; the first error ends the walk,
    // and the names gathered so far are discarded below.
    for (std::filesystem::directory_iterator it(path->utf8(), code), end; !code && it != end; it.increment(code)) {
        names.push_back(it->path().filename().string());
    }
    if (code) {
        setError(error, code, path);
        return nullptr;
    }
    // std::string ordering compares bytes, so "B" sorts before "a".
    std::sort(names.begin(), names.end());
    auto result = NSMutableArray::arrayWithCapacity(names.size());
    for (const std::string& name : names) result->addObject(ns(name));
    return result;
}

Ref<NSArray> NSFileManager::contentsOfDirectoryAtURL(const Ref<NSURL>& url, Ref<NSError>* error) const {
    if (!url) return nullptr;
    Ref<NSString> folder = url->path();
    Ref<NSArray> names = contentsOfDirectoryAtPath(folder, error);
    if (!names) return nullptr;
    auto urls = NSMutableArray::arrayWithCapacity(names->count());
    for (const Id& name : *names) {
        Ref<NSString> path = folder->stringByAppendingPathComponent(as<NSString>(name));
        bool isDirectory = false;
        // If stat fails, isDirectory stays false and the entry becomes a plain file URL.
        fileExistsAtPath(path, &isDirectory);
        urls->addObject(NSURL::fileURLWithPathIsDirectory(path, isDirectory));
    }
    return urls;
}

bool NSFileManager::removeItemAtPath(const Ref<NSString>& path, Ref<NSError>* error) const {
    if (!path) return false;
    std::error_code code;
    std::uintmax_t removed = std::filesystem::remove_all(path->utf8(), code);
    // remove_all answers how many items it removed; 0 without an error means the path did not
    // exist, and that is reported as ENOENT.
    if (code || removed == 0) {
        setError(error, code ? code : std::make_error_code(std::errc::no_such_file_or_directory), path);
        return false;
    }
    return true;
}

bool NSFileManager::removeItemAtURL(const Ref<NSURL>& url, Ref<NSError>* error) const {
    // A nil URL answers false without setting *error.
    return url && removeItemAtPath(url->path(), error);
}

Ref<NSArray> NSFileManager::URLsForDirectoryInDomains(NSSearchPathDirectory directory,
                                                      NSSearchPathDomainMask domains) const {
    // Expanded paths are absolute, and an empty result gives an empty URL array.
    Ref<NSArray> paths = NSSearchPathForDirectoriesInDomains(directory, domains, true);
    auto urls = NSMutableArray::arrayWithCapacity(paths->count());
    for (const Id& path : *paths) urls->addObject(NSURL::fileURLWithPathIsDirectory(as<NSString>(path), true));
    return urls;
}
