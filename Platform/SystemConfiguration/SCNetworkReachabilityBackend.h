#pragma once
// What answers the reachability questions: the flags of a target, and word of every change of the
// network. The Linux backend reads routes and addresses; tests install a fake.

#include <netinet/in.h>
#include <sys/socket.h>

#include <functional>
#include <string>

#include "Platform/SystemConfiguration/SystemConfigurationFwd.h"

// A host name, or an address when the name is empty.
struct SCNetworkReachabilityTarget {
    std::string name;
    sockaddr_storage address{};

    bool isAddress() const { return name.empty(); }
    // The name, or the address as numeric text ("0.0.0.0", "::1").
    std::string text() const;
};

class SCNetworkReachabilityBackend {
public:
    virtual ~SCNetworkReachabilityBackend() = default;
    // The target's flags now; NO when they cannot be read.
    virtual bool flagsForTarget(const SCNetworkReachabilityTarget& target, SCNetworkReachabilityFlags* flags) = 0;
    // From now on calls the block on the main run loop after every change of the network; NO when
    // changes cannot be followed.
    virtual bool startWatching(std::function<void()> changed) = 0;
    virtual void stopWatching() = 0;
};
