#include "Kestrel/Dictionary/ValueConverter/KDictionaryConfinedFiles.h"

#include <string>

#include "Kestrel/Misc/KErrorDomain.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/System/ApplicationHome.h"

Ref<NSString> KDictionaryConfinedFilePath(const Ref<NSString>& path, KDictionaryFileAccess access, const char* setting,
                                          Ref<NSError>* error) {
    if (!path) return nullptr;
    std::string resolved = ApplicationHome::resolvedPathInside(path->utf8());
    if (resolved.empty() && access == KDictionaryFileAccess::Reading) {
        if (Ref<NSString> bundle = NSBundle::mainBundle()->bundlePath()) {
            resolved = ApplicationHome::resolvedPathInside(path->utf8(), bundle->utf8());
        }
    }
    const bool kept = !resolved.empty() && ApplicationHome::isKeptPath(resolved);
    if (!resolved.empty() && !kept) return ns(resolved);
    const bool reading = access == KDictionaryFileAccess::Reading;
    Ref<NSString> reason =
        kept ? NSString::stringWithFormat("%s: the file %@ is refused: the application keeps it for itself", setting, path)
             : NSString::stringWithFormat("%s: the file %@ is refused: it lies outside the application's home%s", setting,
                                          path, reading ? " and bundle" : "");
    NSLog("%@", reason);
    if (error) {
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
