#include "Kestrel/Dictionary/ValueConverter/KDictionaryConfinedFiles.h"

#include <string>

#include "Kestrel/Misc/KErrorDomain.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/System/ApplicationHome.h"

namespace {

// The real path of the named file inside the places that the access allows; empty when it lies in none.
std::string resolvedWhereAllowed(const std::string& path, KDictionaryFileAccess access) {
    switch (access) {
        case KDictionaryFileAccess::Writing:
        case KDictionaryFileAccess::Recording:
            return ApplicationHome::resolvedPathInside(path);
        case KDictionaryFileAccess::Reading:
            if (std::string home = ApplicationHome::resolvedPathInside(path); !home.empty()) return home;
            break;
        case KDictionaryFileAccess::Sending:
            if (std::string caches = ApplicationHome::resolvedPathInside(path, ApplicationHome::cachesPath());
                !caches.empty()) {
                return caches;
            }
            break;
    }
    Ref<NSString> bundle = NSBundle::mainBundle()->bundlePath();
    return bundle ? ApplicationHome::resolvedPathInside(path, bundle->utf8()) : std::string();
}

const char* placesAllowed(KDictionaryFileAccess access) {
    switch (access) {
        case KDictionaryFileAccess::Reading:
            return "it lies outside the application's home and bundle";
        case KDictionaryFileAccess::Sending:
            return "only the application's bundle and its Library/Caches may be sent";
        default:
            return "it lies outside the application's home";
    }
}

}  // namespace

Ref<NSString> KDictionaryConfinedFilePath(const Ref<NSString>& path, KDictionaryFileAccess access, const char* setting,
                                          Ref<NSError>* error) {
    if (!path) return nullptr;
    const std::string inHome = ApplicationHome::resolvedPathInside(path->utf8());
    const bool kept = !inHome.empty() && ApplicationHome::isKeptPath(inHome) &&
                      !(access == KDictionaryFileAccess::Recording && ApplicationHome::isRecordingPath(inHome));
    const std::string resolved = kept ? std::string() : resolvedWhereAllowed(path->utf8(), access);
    if (!resolved.empty()) return ns(resolved);
    Ref<NSString> reason =
        kept ? NSString::stringWithFormat("%s: the file %@ is refused: the application keeps it for itself", setting, path)
             : NSString::stringWithFormat("%s: the file %@ is refused: %s", setting, path, placesAllowed(access));
    NSLog("%@", reason);
    if (error) {
        const bool reading = access == KDictionaryFileAccess::Reading || access == KDictionaryFileAccess::Sending;
        *error = NSError::errorWithDomain(KErrorDomainForClassName("KDictionaryValueConverter"),
                                          reading ? NSFileReadNoPermissionError : NSFileWriteNoPermissionError,
                                          NSError::userInfoWithDescription(reason));
    }
    return nullptr;
}

Ref<NSURL> KDictionaryConfinedURL(const Ref<NSURL>& url, KDictionaryFileAccess access, const char* setting,
                                  Ref<NSError>* error) {
    if (!url || !url->isFileURL()) return url;
    Ref<NSString> path = KDictionaryConfinedFilePath(url->path(), access, setting, error);
    return path ? NSURL::fileURLWithPath(path) : nullptr;
}
