#include "Platform/Network/Bonjour/NetServiceFakeBackend.h"

#include <arpa/inet.h>
#include <strings.h>

#include <algorithm>

#include "Platform/Network/Bonjour/NSNetService.h"

namespace {

bool sameText(const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) == 0;
}

bool sameService(const NetServiceIdentity& a, const NetServiceIdentity& b) {
    return sameText(a.name, b.name) && sameText(a.type, b.type) && sameText(a.domain, b.domain);
}

}  // namespace

class NetServiceFakeBackend::Publication : public Operation {
  public:
    explicit Publication(std::shared_ptr<NetServiceFakeBackend> backend) : backend(std::move(backend)) {}
    ~Publication() override {
        *alive = false;
        backend->withdraw(this);
    }
    std::shared_ptr<NetServiceFakeBackend> backend;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

class NetServiceFakeBackend::Browse : public Operation {
  public:
    explicit Browse(std::shared_ptr<NetServiceFakeBackend> backend) : backend(std::move(backend)) {}
    ~Browse() override {
        *alive = false;
        std::erase_if(backend->searches_, [this](const Search& s) { return s.operation == this; });
    }
    std::shared_ptr<NetServiceFakeBackend> backend;
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

class NetServiceFakeBackend::Resolution : public Operation {
  public:
    ~Resolution() override { *alive = false; }
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

std::shared_ptr<NetServiceFakeBackend> NetServiceFakeBackend::install() {
    auto fake = std::make_shared<NetServiceFakeBackend>();
    NetServiceSetBackend(fake);
    return fake;
}

NetServiceFakeBackend::Entry* NetServiceFakeBackend::find(const NetServiceIdentity& identity) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return sameService(e.identity, identity); });
    return it == entries_.end() ? nullptr : &*it;
}

void NetServiceFakeBackend::announce(const Entry& entry, bool found) {
    for (const Search& search : searches_) {
        if (!sameText(search.type, entry.identity.type) || !sameText(search.domain, entry.identity.domain))
            continue;
        const auto& call = found ? search.callbacks.found : search.callbacks.removed;
        NetServicePerformLater(search.alive, [call, identity = entry.identity] { call(identity); });
    }
}

void NetServiceFakeBackend::withdrawWhere(const std::function<bool(const Entry&)>& matches) {
    auto it = std::find_if(entries_.begin(), entries_.end(), matches);
    if (it == entries_.end()) return;
    Entry gone = *it;
    entries_.erase(it);
    announce(gone, false);
}

void NetServiceFakeBackend::withdraw(const void* owner) {
    withdrawWhere([owner](const Entry& e) { return e.owner == owner; });
}

void NetServiceFakeBackend::removeRemoteService(const NetServiceIdentity& service) {
    withdrawWhere([&](const Entry& e) { return !e.owner && sameService(e.identity, service); });
}

void NetServiceFakeBackend::addRemoteService(const NetServiceIdentity& service, int port,
                                             const std::vector<uint8_t>& TXTRecord,
                                             const std::string& hostName, const std::string& address) {
    removeRemoteService(service);
    entries_.push_back({service, port, TXTRecord, hostName, address, nullptr});
    announce(entries_.back(), true);
}

std::vector<NetServiceIdentity> NetServiceFakeBackend::publishedServices() const {
    std::vector<NetServiceIdentity> published;
    for (const Entry& entry : entries_) {
        if (entry.owner) published.push_back(entry.identity);
    }
    return published;
}

std::vector<std::pair<std::string, std::string>> NetServiceFakeBackend::runningSearches() const {
    std::vector<std::pair<std::string, std::string>> running;
    for (const Search& search : searches_) running.emplace_back(search.type, search.domain);
    return running;
}

std::unique_ptr<NetServiceBackend::Operation> NetServiceFakeBackend::publish(
    const NetServiceIdentity& service, int port, const std::vector<uint8_t>& TXTRecord, bool noAutoRename,
    PublishCallbacks callbacks) {
    auto publication = std::make_unique<Publication>(shared_from_this());
    if (!available_) {
        NetServicePerformLater(publication->alive,
                               [failed = callbacks.failed] { failed(NSNetServicesUnknownError); });
        return publication;
    }
    NetServiceIdentity identity = service;
    for (int number = 2; find(identity); ++number) {
        if (noAutoRename) {
            NetServicePerformLater(publication->alive,
                                   [failed = callbacks.failed] { failed(NSNetServicesCollisionError); });
            return publication;
        }
        identity.name = service.name + " (" + std::to_string(number) + ")";
    }
    entries_.push_back({identity, port, TXTRecord, "kestrel.local.", "127.0.0.1", publication.get()});
    NetServicePerformLater(publication->alive,
                           [published = callbacks.published, name = identity.name] { published(name); });
    announce(entries_.back(), true);
    return publication;
}

std::unique_ptr<NetServiceBackend::Operation> NetServiceFakeBackend::browse(const std::string& type,
                                                                            const std::string& domain,
                                                                            BrowseCallbacks callbacks) {
    auto browse = std::make_unique<Browse>(shared_from_this());
    if (!available_) {
        NetServicePerformLater(browse->alive,
                               [failed = callbacks.failed] { failed(NSNetServicesUnknownError); });
        return browse;
    }
    ++searchesStarted_;
    std::vector<NetServiceIdentity> present;
    for (const Entry& entry : entries_) {
        if (sameText(entry.identity.type, type) && sameText(entry.identity.domain, domain))
            present.push_back(entry.identity);
    }
    // What is on the network already arrives together.
    NetServicePerformLater(browse->alive, [found = callbacks.found, present] {
        for (const NetServiceIdentity& identity : present) found(identity);
    });
    searches_.push_back({browse.get(), type, domain, std::move(callbacks), browse->alive});
    return browse;
}

std::unique_ptr<NetServiceBackend::Operation> NetServiceFakeBackend::resolve(
    const NetServiceIdentity& service, ResolveCallbacks callbacks) {
    auto resolution = std::make_unique<Resolution>();
    if (!available_) {
        NetServicePerformLater(resolution->alive,
                               [failed = callbacks.failed] { failed(NSNetServicesUnknownError); });
        return resolution;
    }
    const Entry* entry = find(service);
    if (!entry) return resolution;  // nobody answers: the caller's time runs out
    NetServiceResolution answer;
    answer.hostName = entry->hostName;
    answer.port = entry->port;
    answer.TXTRecord = entry->TXTRecord;
    sockaddr_storage address{};
    auto& in4 = reinterpret_cast<sockaddr_in&>(address);
    if (inet_pton(AF_INET, entry->address.c_str(), &in4.sin_addr) == 1) {
        in4.sin_family = AF_INET;
        in4.sin_port = htons(static_cast<uint16_t>(entry->port));
        answer.addresses.push_back(address);
    }
    NetServicePerformLater(resolution->alive, [resolved = callbacks.resolved, answer] { resolved(answer); });
    return resolution;
}
