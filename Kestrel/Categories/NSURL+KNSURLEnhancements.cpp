#include "Kestrel/Categories/NSURL+KNSURLEnhancements.h"

#include <algorithm>
#include <string>

#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"

Ref<NSURL> URLByAppendingQuery(const Ref<NSURL>& url, const Ref<NSString>& query) {
    if (!url) return nullptr;
    Ref<NSString> existing = url->query();
    const char* format = !existing ? "%@?%@" : existing->hasSuffix("&") ? "%@%@" : "%@&%@";
    // The query goes before the fragment, which begins at the first "#".
    const std::string& text = url->absoluteString()->utf8();
    size_t fragment = std::min(text.find('#'), text.size());
    Ref<NSString> withQuery = NSString::stringWithFormat(format, ns(text.substr(0, fragment)), query);
    return NSURL::URLWithString(withQuery->stringByAppendingString(ns(text.substr(fragment))));
}
