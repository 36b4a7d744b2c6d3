// The fake network's operations: publishing, browsing and resolving, each answered through the main run
// loop, and each ending its part on the network when it is destroyed.
#include <arpa/inet.h>

#include <algorithm>

#include "Platform/Network/Bonjour/NSNetService.h"
#include "Platform/Network/Bonjour/NetServiceFakeBackend.h"
#include "Platform/Network/Bonjour/NetServiceFakeBackendPrivate.h"

namespace {

// Every operation's failure is told the same way: later, while the operation lives.
void failLater(const std::shared_ptr<bool>& alive, const std::function<void(int error)>& failed, int error) {
    NetServicePerformLater(alive, [failed, error] { failed(error); });
}

}  // namespace

class NetServiceFakeBackend::Publication : public Operation {
  public:
    explicit Publication(std::shared_ptr<NetServiceFakeBackend> backend) : backend(std::move(backend)) {}
    // Clears the token first so no queued published or failed call runs, then takes out the entry,
    // which tells matching searches it is gone. A publication that failed has no entry, and
    // withdraw finds nothing.
    ~Publication() override {
        *alive = false;
        backend->withdraw(this);
    }
    // Keeps the fake alive for as long as the publication, because the destructor reaches back
    // into it.
    std::shared_ptr<NetServiceFakeBackend> backend;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

class NetServiceFakeBackend::Browse : public Operation {
  public:
    explicit Browse(std::shared_ptr<NetServiceFakeBackend> backend) : backend(std::move(backend)) {}
    ~Browse() override {
        *alive = false;
        // Removing the search stops announce from reaching it. Its calls already queued are
        // stopped by the token.
        std::erase_if(backend->searches_, [this](const Search& s) { return s.operation == this; });
    }
    std::shared_ptr<NetServiceFakeBackend> backend;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

class NetServiceFakeBackend::Resolution : public Operation {
  public:
    // A resolution leaves nothing on the fake network, so it holds no backend, and ending it only
    // stops its queued call.
    ~Resolution() override { *alive = false; }
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

std::unique_ptr<NetServiceBackend::Operation> NetServiceFakeBackend::publish(
    const NetServiceIdentity& service, int port, const std::vector<uint8_t>& TXTRecord, bool noAutoRename,
    PublishCallbacks callbacks) {
    // The operation is made before the availability check, so even a failure has an operation
    // whose destruction stops the failure call.
    auto publication = std::make_unique<Publication>(shared_from_this());
    if (!available_) {
        failLater(publication->alive, callbacks.failed, NSNetServicesUnknownError);
        return publication;
    }
    NetServiceIdentity identity = service;
    // Renames from the asked name each time: if "Box" is taken it tries "Box (2)", then "Box (3)",
    // and so on. Remote entries count as taken too. With noAutoRename the first clash fails
    // instead.
    for (int number = 2; find(identity); ++number) {
        if (noAutoRename) {
            failLater(publication->alive, callbacks.failed, NSNetServicesCollisionError);
            return publication;
        }
        identity.name = service.name + " (" + std::to_string(number) + ")";
    }
    // The owner pointer ties the entry to this publication, which is how the destructor's withdraw
    // finds it.
    entries_.push_back({identity, port, TXTRecord, "kestrel.local.", "127.0.0.1", publication.get()});
    NetServicePerformLater(publication->alive,
                           [published = callbacks.published, name = identity.name] { published(name); });
    // Searches already running hear of the new service through their own tokens, separate from the
    // publisher's call.
    announce(entries_.back(), true);
    return publication;
}

std::unique_ptr<NetServiceBackend::Operation> NetServiceFakeBackend::browse(const std::string& type,
                                                                            const std::string& domain,
                                                                            BrowseCallbacks callbacks) {
    auto browse = std::make_unique<Browse>(shared_from_this());
    if (!available_) {
        failLater(browse->alive, callbacks.failed, NSNetServicesUnknownError);
        return browse;
    }
    // Counts only searches that really start, not ones that fail because the network is set
    // unavailable.
    ++searchesStarted_;
    std::vector<NetServiceIdentity> present;
    for (const Entry& entry : entries_) {
        if (NetServiceFakeSameText(entry.identity.type, type) && NetServiceFakeSameText(entry.identity.domain, domain))
            present.push_back(entry.identity);
    }
    // What is on the network already arrives together.
    NetServicePerformLater(browse->alive, [found = callbacks.found, present] {
        // The list is a snapshot taken at browse time. Later additions and removals reach the
        // search through announce, which can only run after this search is registered.
        for (const NetServiceIdentity& identity : present) found(identity);
    });
    // The callbacks are moved here, only after the snapshot lambda copied found; moving them
    // earlier would leave that lambda an empty function.
    searches_.push_back({browse.get(), type, domain, std::move(callbacks), browse->alive});
    return browse;
}

std::unique_ptr<NetServiceBackend::Operation> NetServiceFakeBackend::resolve(
    const NetServiceIdentity& service, ResolveCallbacks callbacks) {
    auto resolution = std::make_unique<Resolution>();
    if (!available_) {
        failLater(resolution->alive, callbacks.failed, NSNetServicesUnknownError);
        return resolution;
    }
    const Entry* entry = find(service);
    if (!entry) return resolution;  // nobody answers: the caller's time runs out
    NetServiceResolution answer;
    answer.hostName = entry->hostName;
    answer.port = entry->port;
    answer.TXTRecord = entry->TXTRecord;
    sockaddr_storage address{};
    // The storage is filled in as IPv4. An address text that does not parse as IPv4 leaves the
    // address list empty, but host, port and TXT record are still answered.
    auto& in4 = reinterpret_cast<sockaddr_in&>(address);
    if (inet_pton(AF_INET, entry->address.c_str(), &in4.sin_addr) == 1) {
        in4.sin_family = AF_INET;
        // In network byte order: port 8080 (0x1F90) is stored as the bytes 0x1F, 0x90.
        in4.sin_port = htons(static_cast<uint16_t>(entry->port));
        answer.addresses.push_back(address);
    }
    NetServicePerformLater(resolution->alive, [resolved = callbacks.resolved, answer] { resolved(answer); });
    return resolution;
}
