/*
 * Turns a bundle resource into a file URL and throws when no path is found.
 */
#include "Kestrel/Categories/NSBundle+KNSBundleEnhancements.h"

#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"

Ref<NSURL> fileURLForResourceOfType(const Ref<NSBundle>& bundle, const Ref<NSString>& name, const Ref<NSString>& type) {
    Ref<NSString> path = bundle ? bundle->pathForResourceOfType(name, type) : nullptr;
    // A nil bundle also lands here; the message names the resource, its type and the bundle.
    if (!path) {
        throw NSException(NSInvalidArgumentException,
                          NSString::stringWithFormat("*** -[NSURL initFileURLWithPath:]: nil string parameter "
                                                     "(no resource %@ of type %@ in %@)",
                                                     name, type, bundle));
    }
    return NSURL::fileURLWithPath(path);
}
