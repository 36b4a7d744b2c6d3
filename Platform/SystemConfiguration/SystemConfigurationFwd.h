#pragma once
// The names of the network stand-ins without their definitions (reachability, NAT port mapping,
// interface lists), for headers that only hold or pass them.

#include <cstdint>
#include <memory>

class SCNetworkReachability;
class SCNetworkReachabilityBackend;
struct SCNetworkReachabilityTarget;
struct NetworkInterfaceAddress;
struct DNSService;

using SCNetworkReachabilityRef = std::shared_ptr<SCNetworkReachability>;
using SCNetworkReachabilityFlags = uint32_t;
using DNSServiceRef = DNSService*;
