/*
 * Keeps one process-wide service address in a function-local static and checks it on the way in.
 * Service URLs are built by appending path text to the address's string form.
 */
#include "Platform/Network/ServiceServer.h"

#include <string>

#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"

namespace {
Ref<NSURL>& address() {
    static Ref<NSURL> url;
    return url;
}

bool isWebScheme(const Ref<NSString>& scheme) {
    return scheme && (scheme->caseInsensitiveCompare(ns("http")) == NSOrderedSame ||
                      scheme->caseInsensitiveCompare(ns("https")) == NSOrderedSame);
}
}  // namespace

Ref<NSURL> ServiceServer::URL() { return address(); }

bool ServiceServer::setURL(const Ref<NSURL>& url) {
    if (!url) {
        address() = nullptr;
        return true;
    }
    // Refused here are other schemes, a missing or empty host, and any query or fragment; the
    // stored address is left as it was.
    if (!isWebScheme(url->scheme()) || !url->host() || url->host()->length() == 0 || url->query() || url->fragment()) {
        return false;
    }
    std::string text = url->absoluteString()->utf8();
    while (text.back() == '/') text.pop_back();
    Ref<NSURL> trimmed = NSURL::URLWithString(ns(text));
    if (!trimmed) return false;
    address() = trimmed;
    return true;
}

Ref<NSURL> ServiceServer::URLWithPath(std::string_view path) {
    Ref<NSURL> url = address();
    // This is plain string concatenation, so the path must bring its own leading "/", since the
    // stored address never ends in one.
    return url ? NSURL::URLWithString(ns(url->absoluteString()->utf8() + std::string(path))) : nullptr;
}
