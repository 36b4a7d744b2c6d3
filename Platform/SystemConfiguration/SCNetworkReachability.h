#pragma once
// The system's network reachability: whether a host name or an address can be reached now and over
// what kind of link, and a callback on the run loop whenever that changes. The answers come from a
// backend: the Linux one (routes and addresses through netlink) unless another is installed
// (SCNetworkReachabilityFakeBackend for tests).

#include <sys/socket.h>

#include <cstdint>
#include <memory>

#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/SystemConfiguration/SystemConfigurationFwd.h"

enum : SCNetworkReachabilityFlags {
    kSCNetworkReachabilityFlagsTransientConnection = 1u << 0,
    kSCNetworkReachabilityFlagsReachable = 1u << 1,
    kSCNetworkReachabilityFlagsConnectionRequired = 1u << 2,
    kSCNetworkReachabilityFlagsConnectionOnTraffic = 1u << 3,
    kSCNetworkReachabilityFlagsInterventionRequired = 1u << 4,
    kSCNetworkReachabilityFlagsConnectionOnDemand = 1u << 5,
    kSCNetworkReachabilityFlagsIsLocalAddress = 1u << 16,
    kSCNetworkReachabilityFlagsIsDirect = 1u << 17,
    kSCNetworkReachabilityFlagsIsWWAN = 1u << 18,
};

// Called on the run loop with the target, its new flags and the object given as the callback's info
// (nil once that object is gone).
using SCNetworkReachabilityCallBack = void (*)(const SCNetworkReachabilityRef& target,
                                               SCNetworkReachabilityFlags flags, const Id& info);

// A target for a host name (a DNS name or a numeric address); nil for a name that is not one.
SCNetworkReachabilityRef SCNetworkReachabilityCreateWithName(const char* nodename);
// A target for an IPv4 or IPv6 address; nil for another family. The zero address stands for the
// default route.
SCNetworkReachabilityRef SCNetworkReachabilityCreateWithAddress(const sockaddr* address);

// The target's flags now; NO when they cannot be read.
bool SCNetworkReachabilityGetFlags(const SCNetworkReachabilityRef& target, SCNetworkReachabilityFlags* flags);

// The function called when the target's flags change (nullptr: none). The info object is not owned.
bool SCNetworkReachabilitySetCallback(const SCNetworkReachabilityRef& target, SCNetworkReachabilityCallBack callback,
                                      const Weak<NSObject>& info);
// Starts and stops following the target's changes on the run loop; NO when the system cannot follow
// them, or for a target that is not scheduled (unschedule).
bool SCNetworkReachabilityScheduleWithRunLoop(const SCNetworkReachabilityRef& target, const Ref<NSRunLoop>& runLoop,
                                              const Ref<NSString>& mode);
bool SCNetworkReachabilityUnscheduleFromRunLoop(const SCNetworkReachabilityRef& target,
                                                const Ref<NSRunLoop>& runLoop, const Ref<NSString>& mode);

// Replaces the backend for every target; nullptr restores the Linux one. Targets scheduled with the
// previous backend stop following changes.
void SCNetworkReachabilitySetBackend(std::shared_ptr<SCNetworkReachabilityBackend> backend);
