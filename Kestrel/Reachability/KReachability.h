#pragma once
// Whether a host name or an address can be reached now, and over which kind of network: 0 not
// reachable, 1 through Wi-Fi or any link that is not wide-area, 2 through the wide-area network.
// While its owners ask for it (begin/end calls nest), the object posts
// KReachabilityReachabilityDidChangeNotification on its own centre whenever the system reports a
// change. The notifications are stopped by the matching end calls before the object goes; one that
// goes while still generating them logs the mistake and stops them.

#include <netinet/in.h>

#include "Kestrel/Misc/KNotificationCenterOwner.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/SystemConfiguration/SystemConfigurationFwd.h"

extern const Ref<NSString> KReachabilityReachabilityDidChangeNotification;

class KReachability : public NSObject, public KNotificationCenterOwner {
    K_CLASS(KReachability, NSObject)

    static Ref<KReachability> reachabilityWithHostName(const Ref<NSString>& hostName);
    static Ref<KReachability> reachabilityWithAddress(const sockaddr_in* hostAddress);
    // The default route (0.0.0.0).
    static Ref<KReachability> reachabilityForInternetConnection();
    // The link-local network 169.254.0.0.
    static Ref<KReachability> reachabilityForLocalWiFi();

    void init();
    void initWithReachability(const SCNetworkReachabilityRef& reachability, bool localWiFiRef);
    ~KReachability() override;

    // "<inherited description> [<flags>]", the flags as "WR tcCiDld" with "-" for each flag not set.
    Ref<NSString> description() const override;

    bool isConnectionRequired();
    int currentReachabilityStatus();

    bool beginGeneratingReachabilityNotifications();
    void endGeneratingReachabilityNotifications();
    void reachabilityDidChange();

    bool localWiFiRef() const { return localWiFiRef_; }
    void setLocalWiFiRef(bool localWiFiRef);
    const SCNetworkReachabilityRef& reachabilityRef() const { return reachabilityRef_; }
    int generatingReachabilityNotificationsNestingCount() const { return nestingCount_; }

protected:
    KReachability() = default;

private:
    bool localWiFiRef_ = false;
    int nestingCount_ = 0;
    SCNetworkReachabilityRef reachabilityRef_;
};
