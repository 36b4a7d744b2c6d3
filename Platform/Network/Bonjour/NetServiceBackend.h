#pragma once
// What publishes, resolves and browses network services for NSNetService and NSNetServiceBrowser. The
// backend is Avahi (the avahi-daemon over D-Bus) unless the setting KESTREL_BONJOUR (environment) says
// "fake", or a test installs another (NetServiceFakeBackend, an in-process registry).
//
// Types and domains reach a backend in the platform's form, checked and with their final dots
// ("_http._tcp.", "local."). A backend calls back only from the main run loop, never inside the call
// that started the work, and never again once the operation is destroyed.

#include <sys/socket.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// One service instance on the network.
struct NetServiceIdentity {
    std::string name;
    std::string type;
    std::string domain;

    bool operator==(const NetServiceIdentity&) const = default;
    auto operator<=>(const NetServiceIdentity&) const = default;
};

// What a resolution finds.
struct NetServiceResolution {
    std::string hostName;
    int port = -1;
    std::vector<sockaddr_storage> addresses;
    std::vector<uint8_t> TXTRecord;  // the record's wire form
};

class NetServiceBackend {
  public:
    virtual ~NetServiceBackend() = default;

    // Running work: a publication, a search or a resolution. Destroying it ends the work and its calls.
    class Operation {
      public:
        virtual ~Operation() = default;
    };

    struct PublishCallbacks {
        // Published, under this name (another one than asked for after an automatic rename).
        std::function<void(const std::string& name)> published;
        // Not published, or no longer: one of the NSNetServicesErrorCode values.
        std::function<void(int error)> failed;
    };
    // Publishes the service with its port and TXT record (wire form, may be empty). With noAutoRename
    // a name taken on the network fails the publication (NSNetServicesCollisionError); without it the
    // service takes the next free name.
    virtual std::unique_ptr<Operation> publish(const NetServiceIdentity& service, int port,
                                               const std::vector<uint8_t>& TXTRecord, bool noAutoRename,
                                               PublishCallbacks callbacks) = 0;

    struct BrowseCallbacks {
        // Each service is found once, however many interfaces and protocols carry it, and removed when
        // the last of them has gone.
        std::function<void(const NetServiceIdentity& service)> found;
        std::function<void(const NetServiceIdentity& service)> removed;
        std::function<void(int error)> failed;
    };
    virtual std::unique_ptr<Operation> browse(const std::string& type, const std::string& domain,
                                              BrowseCallbacks callbacks) = 0;

    struct ResolveCallbacks {
        std::function<void(const NetServiceResolution& resolution)> resolved;
        std::function<void(int error)> failed;
    };
    // Resolves until an answer or a failure; a service that does not answer gives no call (the caller
    // times out).
    virtual std::unique_ptr<Operation> resolve(const NetServiceIdentity& service,
                                               ResolveCallbacks callbacks) = 0;
};

// The backend every new publication, search and resolution uses; made on first use from the setting.
std::shared_ptr<NetServiceBackend> NetServiceCurrentBackend();
// Replaces it; nullptr goes back to the setting's choice. Work already running keeps its backend.
void NetServiceSetBackend(std::shared_ptr<NetServiceBackend> backend);

// Runs the call on the main run loop, unless the token is false by then (the work has ended). From
// any thread.
void NetServicePerformLater(const std::shared_ptr<bool>& alive, std::function<void()> call);
