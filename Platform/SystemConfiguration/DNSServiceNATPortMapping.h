#pragma once
// The system's NAT port mapping service: asks the gateway for a public port mapping of a local port,
// or, with no protocol and no ports, for the network's public IPv4 address alone. Replies come back
// through the reply function, called from DNSServiceProcessResult when the service's file descriptor
// is readable; the caller watches that descriptor on its run loop.
//
// The service speaks NAT-PMP (RFC 6886) to the default gateway through libnatpmp. It asks for the
// public address first, then for each protocol's mapping, one reply per mapping; it sends each request
// again after 250 ms, doubling the wait, and after nine unanswered tries replies with
// kDNSServiceErr_NATPortMappingUnsupported. While it runs it renews its mappings at half their
// lifetime, one reply per renewal. The gateway's failures become replies with these errors: result 2
// (refused) kDNSServiceErr_NATPortMappingDisabled, 3 (network failure) kDNSServiceErr_NoRouter, 1 and 5
// (unsupported) kDNSServiceErr_NATPortMappingUnsupported, others kDNSServiceErr_Unknown. A gateway that
// refuses the connection (nothing listens on its NAT-PMP port) ends the service:
// DNSServiceProcessResult answers kDNSServiceErr_NATPortMappingUnsupported from then on.

#include <netinet/in.h>

#include <cstdint>

#include "Platform/SystemConfiguration/SystemConfigurationFwd.h"

using DNSServiceFlags = uint32_t;
using DNSServiceErrorType = int32_t;
using DNSServiceProtocol = uint32_t;

enum : DNSServiceErrorType {
    kDNSServiceErr_NoError = 0,
    kDNSServiceErr_Unknown = -65537,
    kDNSServiceErr_NoMemory = -65539,
    kDNSServiceErr_BadParam = -65540,
    kDNSServiceErr_ServiceNotRunning = -65563,
    kDNSServiceErr_NATPortMappingUnsupported = -65564,
    kDNSServiceErr_NATPortMappingDisabled = -65565,
    kDNSServiceErr_NoRouter = -65566,
    kDNSServiceErr_Timeout = -65568,
};

enum : DNSServiceProtocol {
    kDNSServiceProtocol_UDP = 0x10,
    kDNSServiceProtocol_TCP = 0x20,
};

// A reply: the error (kDNSServiceErr_NoError on success), the public address in network byte order,
// the protocol mapped (0 for the address alone), the local and public ports in network byte order and
// the mapping's lifetime in seconds.
using DNSServiceNATPortMappingReply = void (*)(DNSServiceRef sdRef, DNSServiceFlags flags, uint32_t interfaceIndex,
                                               DNSServiceErrorType errorCode, uint32_t externalAddress,
                                               DNSServiceProtocol protocol, uint16_t internalPort,
                                               uint16_t externalPort, uint32_t ttl, void* context);

// Starts a request. The ports are in network byte order; a desired public port of 0 lets the gateway
// choose, a ttl of 0 lets the service choose (two hours). An interface index other than 0 must name an
// interface. Answers kDNSServiceErr_BadParam for arguments that do not fit, kDNSServiceErr_NoRouter
// when there is no gateway, and sets *sdRef only on success.
DNSServiceErrorType DNSServiceNATPortMappingCreate(DNSServiceRef* sdRef, DNSServiceFlags flags,
                                                   uint32_t interfaceIndex, DNSServiceProtocol protocol,
                                                   uint16_t internalPort, uint16_t externalPort, uint32_t ttl,
                                                   DNSServiceNATPortMappingReply callBack, void* context);
// The descriptor that is readable while a reply waits; -1 for no service.
int DNSServiceRefSockFD(DNSServiceRef sdRef);
// Delivers the reply that waits, if any, through the reply function.
DNSServiceErrorType DNSServiceProcessResult(DNSServiceRef sdRef);
// Stops the request and frees the service.
void DNSServiceRefDeallocate(DNSServiceRef sdRef);

// Where the service finds the gateway: the given address and UDP port instead of the default route's
// router on port 5351, for machines whose gateway is elsewhere and for tests; nullptr restores it.
void DNSServiceSetNATGateway(const sockaddr_in* gateway);
