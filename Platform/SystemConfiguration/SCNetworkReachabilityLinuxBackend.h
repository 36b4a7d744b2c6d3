#pragma once
// Reachability on Linux. A target is reachable when the kernel has a route to it: the route's kind says
// whether the address is one of ours (is local address) and whether it is on a link of ours (is
// direct, no router between), and an interface named ww... or ppp... is the wide-area network. A host
// name is resolved first (the answers are kept for a minute, or until the network changes); the zero
// address stands for the default route. Changes come from a netlink socket that listens to links,
// addresses and routes, read on the main run loop.

#include <map>
#include <string>
#include <vector>

#include "Platform/SystemConfiguration/SCNetworkReachabilityBackend.h"

class SCNetworkReachabilityLinuxBackend : public SCNetworkReachabilityBackend {
public:
    ~SCNetworkReachabilityLinuxBackend() override;

    bool flagsForTarget(const SCNetworkReachabilityTarget& target, SCNetworkReachabilityFlags* flags) override;
    bool startWatching(std::function<void()> changed) override;
    void stopWatching() override;

private:
    struct Resolved {
        double time;  // monotonic
        std::vector<sockaddr_storage> addresses;
    };
    const std::vector<sockaddr_storage>& resolve(const std::string& name);
    void readEvents();

    std::map<std::string, Resolved> resolved_;
    std::function<void()> changed_;
    int eventSocket_ = -1;
    int sourceToken_ = 0;
};
