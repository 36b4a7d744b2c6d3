#pragma once
// A reachability backend whose answers the test sets. Every change is reported through the main run
// loop, as the system's are, so callbacks run when the test moves the loop, never inside the setter.

#include <map>
#include <memory>
#include <string>

#include "Platform/SystemConfiguration/SCNetworkReachabilityBackend.h"

class SCNetworkReachabilityFakeBackend : public SCNetworkReachabilityBackend,
                                         public std::enable_shared_from_this<SCNetworkReachabilityFakeBackend> {
public:
    // Makes a fake and installs it (SCNetworkReachabilitySetBackend).
    static std::shared_ptr<SCNetworkReachabilityFakeBackend> install();

    // The flags of every target that has none of its own.
    void setFlags(SCNetworkReachabilityFlags flags);
    // The flags of one target, named by its host name or its numeric address ("0.0.0.0").
    void setFlagsForTarget(const std::string& target, SCNetworkReachabilityFlags flags);
    // NO: the flags cannot be read.
    void setFlagsReadable(bool readable);
    // NO: changes cannot be followed (startWatching fails).
    void setWatchingPossible(bool possible) { watchingPossible_ = possible; }
    bool isWatching() const { return watching_; }

    bool flagsForTarget(const SCNetworkReachabilityTarget& target, SCNetworkReachabilityFlags* flags) override;
    bool startWatching(std::function<void()> changed) override;
    void stopWatching() override;

private:
    void reportChange();

    SCNetworkReachabilityFlags flags_ = 0;
    std::map<std::string, SCNetworkReachabilityFlags> targetFlags_;
    bool readable_ = true;
    bool watchingPossible_ = true;
    bool watching_ = false;
    std::function<void()> changed_;
};
