// The fake network itself: the services on it, and the searches that hear of services coming and going.
#include "Platform/Network/Bonjour/NetServiceFakeBackend.h"

#include <algorithm>

#include "Platform/Network/Bonjour/NetServiceFakeBackendPrivate.h"

std::shared_ptr<NetServiceFakeBackend> NetServiceFakeBackend::install() {
    auto fake = std::make_shared<NetServiceFakeBackend>();
    NetServiceSetBackend(fake);
    return fake;
}

// Names, types and domains match without regard to case, so "Printer" and "printer" of one type
// are one service. The pointer points into entries_, so the next push_back or erase can leave it
// dangling.
NetServiceFakeBackend::Entry* NetServiceFakeBackend::find(const NetServiceIdentity& identity) {
    auto it = std::find_if(entries_.begin(), entries_.end(),
                           [&](const Entry& e) { return NetServiceFakeSameService(e.identity, identity); });
    return it == entries_.end() ? nullptr : &*it;
}

// Only searches whose type and domain match the entry hear of it. Each call is posted with that
// search's own token, so a search ended before the loop runs gets nothing.
void NetServiceFakeBackend::announce(const Entry& entry, bool found) {
    for (const Search& search : searches_) {
        if (!NetServiceFakeSameText(search.type, entry.identity.type) || !NetServiceFakeSameText(search.domain, entry.identity.domain))
            continue;
        const auto& call = found ? search.callbacks.found : search.callbacks.removed;
        NetServicePerformLater(search.alive, [call, identity = entry.identity] { call(identity); });
    }
}

void NetServiceFakeBackend::withdrawWhere(const std::function<bool(const Entry&)>& matches) {
    auto it = std::find_if(entries_.begin(), entries_.end(), matches);
    if (it == entries_.end()) return;
    // The entry is copied before the erase so the announcement still has its identity. Only the
    // first match is withdrawn.
    Entry gone = *it;
    entries_.erase(it);
    announce(gone, false);
}

void NetServiceFakeBackend::withdraw(const void* owner) {
    withdrawWhere([owner](const Entry& e) { return e.owner == owner; });
}

void NetServiceFakeBackend::removeRemoteService(const NetServiceIdentity& service) {
    // Only another machine's entry (no owner) matches, so a service this process publishes under
    // the same name stays.
    withdrawWhere([&](const Entry& e) { return !e.owner && NetServiceFakeSameService(e.identity, service); });
}

void NetServiceFakeBackend::addRemoteService(const NetServiceIdentity& service, int port,
                                             const std::vector<uint8_t>& TXTRecord,
                                             const std::string& hostName, const std::string& address) {
    // Adding a service that is already there replaces it: matching searches hear it removed and
    // then found again.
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
