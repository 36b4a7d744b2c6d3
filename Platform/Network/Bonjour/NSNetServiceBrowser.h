#pragma once
// Searches a domain for the services of one type, one search at a time, and tells its delegate of each
// service found and each one gone, on the main run loop. Services that arrive together are told one
// after the other with "moreComing" set on all but the last. The backend of NetServiceBackend.h does
// the work.

#include <map>
#include <memory>

#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Network/Bonjour/NetServiceBackend.h"

class NSNetService;
class NSNetServiceBrowser;

class NSNetServiceBrowserDelegate {
  public:
    virtual ~NSNetServiceBrowserDelegate() = default;
    virtual void netServiceBrowserWillSearch(const Ref<NSNetServiceBrowser>&) {}
    virtual void netServiceBrowserDidStopSearch(const Ref<NSNetServiceBrowser>&) {}
    virtual void netServiceBrowserDidNotSearch(const Ref<NSNetServiceBrowser>&,
                                               const Ref<NSDictionary>& errorDict) {
        (void)errorDict;
    }
    virtual void netServiceBrowserDidFindDomainMoreComing(const Ref<NSNetServiceBrowser>&,
                                                          const Ref<NSString>& domain, bool moreComing) {
        (void)domain;
        (void)moreComing;
    }
    virtual void netServiceBrowserDidRemoveDomainMoreComing(const Ref<NSNetServiceBrowser>&,
                                                            const Ref<NSString>& domain, bool moreComing) {
        (void)domain;
        (void)moreComing;
    }
    virtual void netServiceBrowserDidFindServiceMoreComing(const Ref<NSNetServiceBrowser>&,
                                                           const Ref<NSNetService>& service,
                                                           bool moreComing) {
        (void)service;
        (void)moreComing;
    }
    virtual void netServiceBrowserDidRemoveServiceMoreComing(const Ref<NSNetServiceBrowser>&,
                                                             const Ref<NSNetService>& service,
                                                             bool moreComing) {
        (void)service;
        (void)moreComing;
    }
};

class NSNetServiceBrowser : public NSObject {
    K_CLASS(NSNetServiceBrowser, NSObject)

    static Ref<NSNetServiceBrowser> browser();
    ~NSNetServiceBrowser() override;

    Ref<NSNetServiceBrowserDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<NSNetServiceBrowserDelegate>& delegate) { delegate_ = delegate; }
    // Whether searches also cover peer-to-peer links; NO unless set. The local network has none here,
    // so the setting changes nothing that is found.
    bool includesPeerToPeer() const { return includesPeerToPeer_; }
    void setIncludesPeerToPeer(bool includes) { includesPeerToPeer_ = includes; }

    // netServiceBrowserWillSearch at once, then the services from the run loop. The domain "" is the
    // default one ("local."). While a search runs, another one is refused: the delegate hears
    // netServiceBrowserDidNotSearch with NSNetServicesActivityInProgress and the first one goes on.
    // A type or domain that cannot be searched, or a backend that cannot search, also gives
    // netServiceBrowserDidNotSearch, and the browser is free again.
    void searchForServicesOfTypeInDomain(const Ref<NSString>& type, const Ref<NSString>& domain);
    // Ends the search; the delegate hears netServiceBrowserDidStopSearch when one was running.
    void stop();
    bool isSearching() const { return searching_; }

  protected:
    NSNetServiceBrowser() = default;

  private:
    struct Event {
        bool found;
        Ref<NSNetService> service;
    };
    void queue(bool found, const NetServiceIdentity& identity);
    void deliver();
    void notSearched(int error, bool endsSearch);
    void later(std::function<void(NSNetServiceBrowser&)> call);

    Weak<NSNetServiceBrowserDelegate> delegate_;
    bool includesPeerToPeer_ = false;
    bool searching_ = false;
    std::unique_ptr<NetServiceBackend::Operation> operation_;
    // The services found and not yet removed: a removal hands over the same object.
    std::map<NetServiceIdentity, Ref<NSNetService>> services_;
    std::vector<Event> pending_;
    bool deliveryPosted_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};
