/*
 * Searches for services of one type in one domain through the current NetServiceBackend and
 * reports what is found and lost to the delegate on the run loop. The backend's callbacks pass
 * through a guard that drops them once the browser is gone or has stopped searching. services_
 * keys each service by identity, so a repeated find or an unknown removal is ignored; events wait
 * in pending_ until one posted delivery hands the batch to the delegate. Stopping or a backend
 * failure clears the map, the queue and the operation.
 */
#include "Platform/Network/Bonjour/NSNetServiceBrowser.h"

#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Network/Bonjour/NSNetService.h"

K_DEFINE_CLASS(NSNetServiceBrowser)

Ref<NSNetServiceBrowser> NSNetServiceBrowser::browser() {
    return make<NSNetServiceBrowser>();
}

NSNetServiceBrowser::~NSNetServiceBrowser() {
    *alive_ = false;
}

void NSNetServiceBrowser::later(std::function<void(NSNetServiceBrowser&)> call) {
    NetServicePerformLater(alive_, [weak = weakSelf<NSNetServiceBrowser>(), call] {
        if (Ref<NSNetServiceBrowser> browser = weak.lock()) call(*browser);
    });
}

void NSNetServiceBrowser::searchForServicesOfTypeInDomain(const Ref<NSString>& type,
                                                          const Ref<NSString>& domain) {
    // A second search while one runs fails on the run loop but leaves the running search as it is.
    if (searching_) {
        later([](NSNetServiceBrowser& b) { b.notSearched(NSNetServicesActivityInProgress, false); });
        return;
    }
    Ref<NSNetServiceBrowser> me = self<NSNetServiceBrowser>();
    // willSearch comes before validation, so a bad type or domain still gets willSearch, then
    // didNotSearch later.
    if (Ref<NSNetServiceBrowserDelegate> d = delegate()) d->netServiceBrowserWillSearch(me);
    Ref<NSString> typeForm = NSNetService::serviceTypeForm(type);
    Ref<NSString> domainForm = NSNetService::domainForm(domain);
    if (!typeForm || !domainForm) {
        later([](NSNetServiceBrowser& b) { b.notSearched(NSNetServicesBadArgumentError, false); });
        return;
    }
    // Set before browse is called, so callbacks the backend makes during browse already pass the
    // live check.
    searching_ = true;
    std::shared_ptr<bool> alive = alive_;
    Weak<NSNetServiceBrowser> weak = me;
    auto live = [alive, weak]() -> Ref<NSNetServiceBrowser> {
        Ref<NSNetServiceBrowser> browser = *alive ? weak.lock() : nullptr;
        return browser && browser->searching_ ? browser : nullptr;
    };
    NetServiceBackend::BrowseCallbacks callbacks;
    callbacks.found = [live](const NetServiceIdentity& identity) {
        if (Ref<NSNetServiceBrowser> browser = live()) browser->queue(true, identity);
    };
    callbacks.removed = [live](const NetServiceIdentity& identity) {
        if (Ref<NSNetServiceBrowser> browser = live()) browser->queue(false, identity);
    };
    callbacks.failed = [live](int error) {
        // A backend failure ends the search, unlike the argument errors above.
        if (Ref<NSNetServiceBrowser> browser = live()) browser->notSearched(error, true);
    };
    operation_ =
        NetServiceCurrentBackend()->browse(typeForm->utf8(), domainForm->utf8(), std::move(callbacks));
}

void NSNetServiceBrowser::queue(bool found, const NetServiceIdentity& identity) {
    Ref<NSNetService> service;
    if (found) {
        // A find repeated for one identity gives a single event.
        if (services_.contains(identity)) return;
        service = NSNetService::serviceFoundOnNetwork(identity);
        if (!service) {
            NSLog("NSNetServiceBrowser: a service whose name, type or domain is not UTF-8 text is left out");
            return;
        }
        services_[identity] = service;
    } else {
        auto it = services_.find(identity);
        if (it == services_.end()) return;
        service = it->second;
        services_.erase(it);
    }
    pending_.push_back({found, service});
    // Only the first event of a batch posts a delivery; later ones join pending_ until it runs.
    if (deliveryPosted_) return;
    deliveryPosted_ = true;
    // Delivered after everything that arrived with it has been queued.
    later([](NSNetServiceBrowser& b) { b.deliver(); });
}

void NSNetServiceBrowser::deliver() {
    // The flag is cleared and the queue swapped out first, so events queued by delegate calls
    // during this loop post a new delivery instead of joining this one.
    deliveryPosted_ = false;
    std::vector<Event> events;
    events.swap(pending_);
    Ref<NSNetServiceBrowser> me = self<NSNetServiceBrowser>();
    for (size_t i = 0; i < events.size(); ++i) {
        if (!searching_) return;  // stopped by the delegate on the way
        Ref<NSNetServiceBrowserDelegate> d = delegate();
        if (!d) continue;
        // False only for the last event of the batch: three events give true, true, false.
        bool moreComing = i + 1 < events.size();
        if (events[i].found) {
            d->netServiceBrowserDidFindServiceMoreComing(me, events[i].service, moreComing);
        } else {
            d->netServiceBrowserDidRemoveServiceMoreComing(me, events[i].service, moreComing);
        }
    }
}

void NSNetServiceBrowser::notSearched(int error, bool endsSearch) {
    if (endsSearch) {
        searching_ = false;
        services_.clear();
        pending_.clear();
        // The moved operation is destroyed when this block closes, after searching_ is already
        // false.
        std::unique_ptr<NetServiceBackend::Operation> operation = std::move(operation_);
    }
    if (Ref<NSNetServiceBrowserDelegate> d = delegate()) {
        d->netServiceBrowserDidNotSearch(
            self<NSNetServiceBrowser>(),
            nsdict({{NSNetServicesErrorCode, error}, {NSNetServicesErrorDomain, 10}}));
    }
}

void NSNetServiceBrowser::stop() {
    if (!searching_) return;
    // Cleared before the operation ends, so callbacks made while it ends fail the live check.
    searching_ = false;
    services_.clear();
    pending_.clear();
    std::unique_ptr<NetServiceBackend::Operation> operation = std::move(operation_);
    operation.reset();
    if (Ref<NSNetServiceBrowserDelegate> d = delegate())
        d->netServiceBrowserDidStopSearch(self<NSNetServiceBrowser>());
}
