#pragma once
// The Bonjour manager ("bonjourManager"): once the launch check-in has ended it publishes the
// application's one service as "KAF.context.components.bonjourManager.publish" describes it, and it
// searches for the services of the types its users ask for, posting each service found and removed on
// the context's centre. Searches and the service stop when the application enters the background and
// start again when it returns to the foreground. A device login that will never check in (made after
// launching had finished) is not waited for (KAFDeviceLoginToWaitFor).
//
// Every search runs in a browser of its own, since a browser runs one search at a time: the browser
// made at creation (netServiceBrowser) takes the first, and each further search gets a new one with
// the same delegate and peer-to-peer setting. A search that the network refuses stays recorded, is
// logged, and is asked for again at the next return to the foreground.

#include <utility>
#include <vector>

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Network/Bonjour/NSNetService.h"
#include "Platform/Network/Bonjour/NSNetServiceBrowser.h"

class NSMutableSet;
class NSNotification;

// userInfo: "aNetService" (the NSNetService) and "moreComing" (NSNumber BOOL).
extern const Ref<NSString> KAFBonjourManagerDidFindServiceNotification;
extern const Ref<NSString> KAFBonjourManagerDidRemoveServiceNotification;

class KAFBonjourManager : public KAFContextComponent,
                          public NSNetServiceBrowserDelegate,
                          public NSNetServiceDelegate {
    K_CLASS(KAFBonjourManager, KAFContextComponent)

    static Ref<NSString> componentName() { return ns("bonjourManager"); }
    void initWithContext(const Ref<KAFContext>& context) override;
    ~KAFBonjourManager() override;

    const Ref<NSNetServiceBrowser>& netServiceBrowser() const { return netServiceBrowser_; }
    // The published service; nil until publishing is configured. Made once.
    const Ref<NSNetService>& netService() const { return netService_; }
    // One [type, domain] array per requested search.
    const Ref<NSMutableSet>& currentServiceSearches() const { return currentServiceSearches_; }

    // The browsers' peer-to-peer setting.
    bool searchIncludesPeerToPeer() const;
    void setSearchIncludesPeerToPeer(bool includes);

    // Records the search and starts it, unless the same type and domain are already searched for.
    void searchForServicesOfTypeInDomain(const Ref<NSString>& type, const Ref<NSString>& domain);
    // Forgets every search and stops their browsers.
    void stop();
    // Applies the peer-to-peer setting, then makes and publishes the service when publishing is on.
    void deviceLoginIsFinished();
    // Publishes the service with the configured options.
    void publishNetService();

    void applicationDidEnterBackground(const Ref<NSNotification>& notification);
    void applicationWillEnterForeground(const Ref<NSNotification>& notification);
    void deviceLoginDidEnd(const Ref<NSNotification>& notification);

    void netServiceBrowserDidNotSearch(const Ref<NSNetServiceBrowser>& browser,
                                       const Ref<NSDictionary>& errorDict) override;
    void netServiceBrowserDidFindServiceMoreComing(const Ref<NSNetServiceBrowser>& browser,
                                                   const Ref<NSNetService>& service,
                                                   bool moreComing) override;
    void netServiceBrowserDidRemoveServiceMoreComing(const Ref<NSNetServiceBrowser>& browser,
                                                     const Ref<NSNetService>& service,
                                                     bool moreComing) override;
    void netServiceWillPublish(const Ref<NSNetService>& service) override;
    void netServiceDidPublish(const Ref<NSNetService>& service) override;
    void netServiceDidNotPublish(const Ref<NSNetService>& service,
                                 const Ref<NSDictionary>& errorDict) override;
    void netServiceDidStop(const Ref<NSNetService>& service) override;

  protected:
    KAFBonjourManager() = default;

  private:
    // The browser that runs the search: the first search's is netServiceBrowser.
    Ref<NSNetServiceBrowser> browserForSearch(const Ref<NSArray>& search);
    void logService(const char* selector, const Ref<NSNetService>& service);
    void postService(const Ref<NSString>& name, const Ref<NSNetService>& service, bool moreComing);

    Ref<NSNetServiceBrowser> netServiceBrowser_;
    Ref<NSNetService> netService_;
    Ref<NSMutableSet> currentServiceSearches_;
    std::vector<std::pair<Ref<NSArray>, Ref<NSNetServiceBrowser>>> searchBrowsers_;
};
