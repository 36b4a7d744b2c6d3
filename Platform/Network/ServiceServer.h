#pragma once
// The address of the server that answers this program's outside services: the store's product pages
// ("<address>/store/product/<item>", StoreKit), the advertising networks' endpoints
// ("<address>/adnetwork/...", AdNetworks) and, read by the application framework as the configuration's
// "KAF.application.server.URL", the application's own server. The program sets it once, before the
// application starts (its --server option); nothing read from outside sets it, so an answer of a server
// cannot send these services elsewhere. A new process has none: the store sheet and the networks then
// fail their loads. Main thread only.

#include <string_view>

#include "Platform/Foundation/FoundationFwd.h"

class ServiceServer {
public:
    // The address, without a trailing "/"; nil when none is set.
    static Ref<NSURL> URL();
    // Sets the address: an http or https URL with a host and neither query nor fragment (a trailing "/"
    // is dropped), or nil for none. Anything else is refused: false, and the address stays as it was.
    static bool setURL(const Ref<NSURL>& url);
    // The address followed by the path ("/store/product"); nil when none is set.
    static Ref<NSURL> URLWithPath(std::string_view path);
};
