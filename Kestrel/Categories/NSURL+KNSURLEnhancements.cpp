#include "Kestrel/Categories/NSURL+KNSURLEnhancements.h"

#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"

Ref<NSURL> URLByAppendingQuery(const Ref<NSURL>& url, const Ref<NSString>& query) {
    if (!url) return nullptr;
    Ref<NSString> existing = url->query();
    const char* format = !existing ? "%@?%@" : existing->hasSuffix("&") ? "%@%@" : "%@&%@";
    return NSURL::URLWithString(NSString::stringWithFormat(format, url->absoluteString(), query));
}
