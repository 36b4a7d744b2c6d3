/*
 * Keeps the one backend of the process and posts backend callbacks to the main run loop behind a
 * liveness token. The backend is made on first use from the KESTREL_BONJOUR environment setting:
 * only the exact text "fake" picks the in-process fake, and any other value or none picks Avahi. A
 * test can replace it at any time.
 */
#include "Platform/Network/Bonjour/NetServiceBackend.h"

#include <stdlib.h>

#include <string_view>

#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Network/Bonjour/NetServiceAvahiBackend.h"
#include "Platform/Network/Bonjour/NetServiceFakeBackend.h"

namespace {

std::shared_ptr<NetServiceBackend>& installed() {
    static auto* backend =
        new std::shared_ptr<NetServiceBackend>();  // never destroyed: work may outlive exit
    return *backend;
}

}  // namespace

std::shared_ptr<NetServiceBackend> NetServiceCurrentBackend() {
    std::shared_ptr<NetServiceBackend>& backend = installed();
    // The setting is read only while the slot is empty, so after NetServiceSetBackend(nullptr) the
    // next call reads it again and makes a new backend.
    if (!backend) {
        const char* setting = ::getenv("KESTREL_BONJOUR");
        if (setting && std::string_view(setting) == "fake") {
            backend = std::make_shared<NetServiceFakeBackend>();
        } else {
            backend = std::make_shared<NetServiceAvahiBackend>();
        }
    }
    return backend;
}

void NetServiceSetBackend(std::shared_ptr<NetServiceBackend> backend) {
    installed() = std::move(backend);
}

void NetServicePerformLater(const std::shared_ptr<bool>& alive, std::function<void()> call) {
    NSRunLoop::mainRunLoop()->performBlock([alive, call = std::move(call)] {
        // The token is read when the block runs, not when it is queued, so an operation destroyed
        // in between stops the call.
        if (*alive) call();
    });
}
