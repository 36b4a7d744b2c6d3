#pragma once
// The network manager ("networkManager"): the one HTTP request queue through which the application's
// requests to its own server run, the device and application facts that every such request carries in
// its query (newHTTPRequestDefaultContextParameters), the reachability of the server's host with the
// alert shown while it cannot be reached, and the count of users of the network activity indicator.
// Its interface helpers answer the device's local and public IPv4 addresses.
//
// Each call of newHTTPRequestDefaultContextParameters answers dictionaries of its own at every level,
// whose "currentTime" is the time of that call: callers may add entries at any level.

#include <cstdint>

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Network/NetworkFwd.h"

class KAlertController;
class KReachability;

// Posted on the context's centre, sender the network manager, userInfo {"reachability": the object,
// "userInfo": the userInfo of its own change notification, when it had one}.
extern const Ref<NSString> KAFNetworkManagerMainHostReachabilityDidChangeNotification;

class KAFNetworkManager : public KAFContextComponent {
    K_CLASS(KAFNetworkManager, KAFContextComponent)

    static Ref<NSString> componentName() { return ns("networkManager"); }
    // The queue's five callbacks in the class's method table, by their selector names.
    static void registerMethods();

    void initWithContext(const Ref<KAFContext>& context) override;
    ~KAFNetworkManager() override;

    // Made on first use from "KAF.context.components.networkManager.HTTPRequestQueue", with this
    // component as the delegate of its five events.
    Ref<::HTTPRequestQueue> HTTPRequestQueue();

    void showNetworkActivityIndicator();
    // Raises KLogicException "Cannot hide networkActivityIndicator, it is already hidden" (the count
    // unchanged) when it is not shown.
    void hideNetworkActivityIndicator();
    int networkActivityIndicatorVisibleCounter() const { return networkActivityIndicatorVisibleCounter_; }

    // {"device": {...13 facts}, "application": {"ID", "version", "short_version"}}, mutable throughout.
    Ref<NSMutableDictionary> newHTTPRequestDefaultContextParameters();

    // nil while "...reachability.mainHost.enabled" is off (asked again at the next call).
    Ref<KReachability> mainHostReachability();
    Ref<KAlertController> mainHostNotReachableAlertController();
    void mainHostReachabilityReachabilityDidChange(const Ref<NSNotification>& notification);
    // Dismisses the alert once the host is reachable; shows it while it is not, over the key window's
    // root view controller: once while it is visible, and not at all while there is no such controller.
    void checkMainHostIsReachable();

    // The IPv4 address (network byte order) of the first interface that is up and not a loopback; 0 when
    // none. The index is not used to choose the interface.
    uint32_t localAddressForInterface(unsigned interfaceIndex);
    // The public address that the gateway's port mapping reports for the interface; 0 when none.
    uint32_t publicAddressForInterface(unsigned interfaceIndex);

    void HTTPRequestQueueRequestDidStartSelector(const Ref<HTTPRequest>& request);
    void HTTPRequestQueueRequestDidReceiveHeadersSelector(const Ref<HTTPRequest>& request);
    void HTTPRequestQueueRequestDidFinishSelector(const Ref<HTTPRequest>& request);
    void HTTPRequestQueueRequestDidFailSelector(const Ref<HTTPRequest>& request);
    void HTTPRequestQueueQueueDidFinishSelector(const Ref<::HTTPRequestQueue>& queue);

protected:
    KAFNetworkManager() = default;

private:
    void logRequest(const SEL& selector, const Ref<HTTPRequest>& request);

    int networkActivityIndicatorVisibleCounter_ = 0;
    Ref<KReachability> mainHostReachability_;
    bool generatingReachabilityNotifications_ = false;
    Ref<KAlertController> mainHostNotReachableAlertController_;
    Ref<::HTTPRequestQueue> HTTPRequestQueue_;
    Ref<NSMutableDictionary> HTTPRequestDefaultContextParameters_;
};
