#pragma once
// An in-process network of services for tests (and for the program with KESTREL_BONJOUR=fake): what
// this process publishes and what the test says other machines publish are found by searches of their
// type and domain and resolve to their host, address, port and TXT record. Every answer comes through
// the main run loop, as the daemon's do, so it arrives when the test moves the loop.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Network/Bonjour/NetServiceBackend.h"

class NetServiceFakeBackend : public NetServiceBackend,
                              public std::enable_shared_from_this<NetServiceFakeBackend> {
  public:
    // Makes a fake and installs it (NetServiceSetBackend).
    static std::shared_ptr<NetServiceFakeBackend> install();

    // A service of another machine, at the host "<name of the machine>.local." and an IPv4 address.
    void addRemoteService(const NetServiceIdentity& service, int port,
                          const std::vector<uint8_t>& TXTRecord = {},
                          const std::string& hostName = "peer.local.",
                          const std::string& address = "192.0.2.7");
    void removeRemoteService(const NetServiceIdentity& service);
    // NO: every new operation fails with NSNetServicesUnknownError, as when no daemon answers.
    void setAvailable(bool available) { available_ = available; }

    // The services this process publishes now, and the searches running now as (type, domain).
    std::vector<NetServiceIdentity> publishedServices() const;
    std::vector<std::pair<std::string, std::string>> runningSearches() const;
    // How many searches have been started in all.
    int searchesStarted() const { return searchesStarted_; }

    std::unique_ptr<Operation> publish(const NetServiceIdentity& service, int port,
                                       const std::vector<uint8_t>& TXTRecord, bool noAutoRename,
                                       PublishCallbacks callbacks) override;
    std::unique_ptr<Operation> browse(const std::string& type, const std::string& domain,
                                      BrowseCallbacks callbacks) override;
    std::unique_ptr<Operation> resolve(const NetServiceIdentity& service,
                                       ResolveCallbacks callbacks) override;

  private:
    struct Entry {
        NetServiceIdentity identity;
        int port;
        std::vector<uint8_t> TXTRecord;
        std::string hostName;
        std::string address;
        const void* owner;  // the publication; nullptr for another machine's service
    };
    struct Search {
        const void* operation;
        std::string type;
        std::string domain;
        BrowseCallbacks callbacks;
        std::shared_ptr<bool> alive;
    };
    class Publication;
    class Browse;
    class Resolution;

    Entry* find(const NetServiceIdentity& identity);
    void announce(const Entry& entry, bool found);
    void withdraw(const void* owner);
    void withdrawWhere(const std::function<bool(const Entry&)>& matches);

    std::vector<Entry> entries_;
    std::vector<Search> searches_;
    bool available_ = true;
    int searchesStarted_ = 0;
};
