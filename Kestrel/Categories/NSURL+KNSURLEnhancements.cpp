#include "Kestrel/Categories/NSURL+KNSURLEnhancements.h"

#include <algorithm>
#include <string>

#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"

Ref<NSURL> URLByAppendingQuery(const Ref<NSURL>& url, const Ref<NSString>& query) {
    if (!url) return nullptr;
    Ref<NSString> existing = url->query();
    const char* separator = !existing ? "?" : existing->hasSuffix("&") ? "" : "&";
    // The query goes before the fragment, which begins at the first "#". The address is put together from
    // the texts themselves: a formatted text would cut a long one.
    const std::string& text = url->absoluteString()->utf8();
    size_t fragment = std::min(text.find('#'), text.size());
    return NSURL::URLWithString(ns(text.substr(0, fragment) + separator + NSTextOfValue(query)->utf8() + text.substr(fragment)));
}
