/*
 * Decides whether a file named by configuration may be used for a given kind of access, and gives
 * its real path when it may. KDictionaryConfinedURL hands file URLs to
 * KDictionaryConfinedFilePath, which resolves the path inside the application's home, refuses
 * places the application keeps, and then applies that access's own rule in resolvedWhereAllowed. A
 * refusal is logged and, when the caller asks, returned as an NSError. Cache storages that are
 * accepted are remembered for the rest of the run, so a later recording inside one of them is
 * refused.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryConfinedFiles.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <string>
#include <system_error>
#include <vector>

#include "Kestrel/Misc/KErrorDomain.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/System/ApplicationHome.h"

namespace {

namespace fs = std::filesystem;

// Shared by every access whose refusal is that the file is not in the home at all.
constexpr const char* kOutsideTheHome = "it lies outside the application's home";

// The storages that download caches took in this run (real paths). A cache clears its storage, so no
// recorder records inside one; as many are remembered as recordings are declared.
struct TakenStorages {
    // Held for every read and write of paths, in liesInATakenStorage and in takeStorage.
    std::mutex mutex;
    // Real paths, each listed at most once, and no more than kMostTakenStorages of them.
    std::vector<std::string> paths;
};

constexpr size_t kMostTakenStorages = 1024;

TakenStorages& takenStorages() {
    // Allocated once and never destroyed, so the list stays usable while static objects are torn
    // down at exit; the language makes the first initialisation of a function-local static
    // thread-safe.
    static auto* storages = new TakenStorages;
    return *storages;
}

// Whether the real path lies below the real folder.
bool liesBelow(const std::string& path, const std::string& folder) {
    // The character after the prefix must be a separator: with folder "/a/b", the path "/a/b/c"
    // lies below, but "/a/bc" and "/a/b" itself do not.
    return path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/';
}

bool liesInATakenStorage(const std::string& resolved) {
    TakenStorages& taken = takenStorages();
    std::lock_guard lock(taken.mutex);
    return std::any_of(taken.paths.begin(), taken.paths.end(),
                       [&](const std::string& storage) { return resolved == storage || liesBelow(resolved, storage); });
}

// Remembers the storage; false when the run has taken too many.
bool takeStorage(const std::string& resolved) {
    TakenStorages& taken = takenStorages();
    std::lock_guard lock(taken.mutex);
    // Taking the same storage again succeeds without using up a slot.
    if (std::find(taken.paths.begin(), taken.paths.end(), resolved) != taken.paths.end()) return true;
    if (taken.paths.size() >= kMostTakenStorages) return false;
    taken.paths.push_back(resolved);
    return true;
}

// Whether a place that the application keeps, a declared recording among them, lies inside the folder.
bool holdsAKeptPlace(const std::string& folder) {
    std::error_code error;
    const std::string home = fs::weakly_canonical(ApplicationHome::path(), error).string();
    // When the home cannot be resolved, the folder counts as holding a kept place, so the storage
    // is refused.
    if (error) return true;
    const std::vector<std::string> places = ApplicationHome::keptPlaces();
    return std::any_of(places.begin(), places.end(),
                       [&](const std::string& place) { return liesBelow(home + "/" + place, folder); });
}

bool liesInside(const std::string& resolved, const std::string& folder) {
    return !ApplicationHome::resolvedPathInside(resolved, folder).empty();
}

std::string inBundle(const std::string& path) {
    Ref<NSString> bundle = NSBundle::mainBundle()->bundlePath();
    // Without a bundle path, every file counts as outside the bundle.
    return bundle ? ApplicationHome::resolvedPathInside(path, bundle->utf8()) : std::string();
}

// Where a recorder may record: the file, or empty with why not. `inHome` is its real path in the home.
std::string recordingPlace(const std::string& inHome, const char*& why) {
    // The recorder's own file is allowed whether or not it already exists.
    if (ApplicationHome::isRecordingPath(inHome)) return inHome;
    // Caches is checked before Library, which contains it; checked the other way round, a new file
    // in Library/Caches would pass the rule for Documents or Library.
    if (liesInside(inHome, ApplicationHome::cachesPath())) {
        why = "no recording is made in the application's Library/Caches, whose files may be sent";
        return {};
    }
    if (liesInside(inHome, ApplicationHome::temporaryPath())) {
        if (!liesInATakenStorage(inHome)) return inHome;
        why = "it lies in a download cache's storage, which the cache clears";
        return {};
    }
    if (!liesInside(inHome, ApplicationHome::documentsPath()) && !liesInside(inHome, ApplicationHome::libraryPath())) {
        why = "a recording is made only in the application's tmp, or as a new file in its Documents or Library";
        return {};
    }
    std::error_code error;
    // symlink_status does not follow links, so a dangling link counts as existing. Only a path
    // with nothing at it is allowed, and a check that fails refuses.
    if (fs::symlink_status(inHome, error).type() == fs::file_type::not_found) return inHome;
    why = "it exists, and a recorder records over no file but its own";
    return {};
}

// The real path of the named file where the access allows it; empty, with why not, when it lies in none.
// `inHome` is its real path in the home, empty when it lies outside.
std::string resolvedWhereAllowed(const std::string& path, const std::string& inHome, KDictionaryFileAccess access,
                                 const char*& why) {
    // why is set before the bundle is tried; when the bundle check succeeds, the caller never
    // reads it.
    switch (access) {
        case KDictionaryFileAccess::Reading:
            if (!inHome.empty()) return inHome;
            why = "it lies outside the application's home and bundle";
            return inBundle(path);
        case KDictionaryFileAccess::Sending:
            if (!inHome.empty() && liesInside(inHome, ApplicationHome::cachesPath())) return inHome;
            why = "only the application's bundle and its Library/Caches may be sent";
            return inBundle(path);
        case KDictionaryFileAccess::Locating:
            why = kOutsideTheHome;
            return inHome;
        case KDictionaryFileAccess::Downloading:
            if (!inHome.empty() && liesInside(inHome, ApplicationHome::cachesPath())) return inHome;
            why = inHome.empty() ? kOutsideTheHome : "a download is written only inside the application's Library/Caches";
            return {};
        case KDictionaryFileAccess::CacheStorage:
            if (inHome.empty() || (!liesInside(inHome, ApplicationHome::cachesPath()) &&
                                   !liesInside(inHome, ApplicationHome::temporaryPath()))) {
                why = inHome.empty() ? kOutsideTheHome
                                     : "a download cache stores only inside the application's Library/Caches or tmp";
                return {};
            }
            // The storage is remembered only after the other checks pass, so a refused folder
            // takes no slot.
            if (holdsAKeptPlace(inHome)) {
                why = "it holds a file that the application keeps for itself";
                return {};
            }
            if (!takeStorage(inHome)) {
                why = "too many download cache storages in this run";
                return {};
            }
            return inHome;
        case KDictionaryFileAccess::Recording:
            why = kOutsideTheHome;
            // Recordings have no bundle fallback: a path outside the home ends here with
            // kOutsideTheHome.
            return inHome.empty() ? inHome : recordingPlace(inHome, why);
    }
    return {};
}

}  // namespace

Ref<NSString> KDictionaryConfinedFilePath(const Ref<NSString>& path, KDictionaryFileAccess access, const char* setting,
                                          Ref<NSError>* error) {
    // A nil path gives nil without a log line or an error.
    if (!path) return nullptr;
    const std::string inHome = ApplicationHome::resolvedPathInside(path->utf8());
    // A recorder's own file is named again by its recorder, and by the file URL that names where it records.
    const bool ownRecording = (access == KDictionaryFileAccess::Recording || access == KDictionaryFileAccess::Locating) &&
                              !inHome.empty() && ApplicationHome::isRecordingPath(inHome);
    const char* why = "the application keeps it for itself";
    // A kept path is refused for every access except a recorder naming its own recording.
    const bool kept = !inHome.empty() && !ownRecording && ApplicationHome::isKeptPath(inHome);
    const std::string resolved = kept ? std::string() : resolvedWhereAllowed(path->utf8(), inHome, access, why);
    // The resolved real path is returned, not the path as written, so the caller opens exactly the
    // file that was judged.
    if (!resolved.empty()) return ns(resolved);
    Ref<NSString> reason = NSString::stringWithFormat("%s: the file %@ is refused: %s", setting, path, why);
    NSLog("%@", reason);
    if (error) {
        // Reading and Sending report a read-permission code; every other access, Locating
        // included, reports a write-permission code.
        const bool reading = access == KDictionaryFileAccess::Reading || access == KDictionaryFileAccess::Sending;
        *error = NSError::errorWithDomain(KErrorDomainForClassName("KDictionaryValueConverter"),
                                          reading ? NSFileReadNoPermissionError : NSFileWriteNoPermissionError,
                                          NSError::userInfoWithDescription(reason));
    }
    return nullptr;
}

Ref<NSURL> KDictionaryConfinedURL(const Ref<NSURL>& url, KDictionaryFileAccess access, const char* setting,
                                  Ref<NSError>* error) {
    // A nil URL and a URL that does not name a file, such as a web link, are returned unchanged;
    // only file URLs are confined.
    if (!url || !url->isFileURL()) return url;
    Ref<NSString> path = KDictionaryConfinedFilePath(url->path(), access, setting, error);
    return path ? NSURL::fileURLWithPath(path) : nullptr;
}
