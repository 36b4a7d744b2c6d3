#pragma once
// The kernel's routing answers, asked for and read over a netlink socket: which route a packet to an
// address would take. The reader checks every length it is given, since the bytes come from outside
// the program.

#include <sys/socket.h>

#include <cstddef>
#include <cstdint>
#include <vector>

struct NetlinkRoute {
    int error = 0;              // the kernel's refusal (ENETUNREACH, ...), 0 for a route
    unsigned char type = 0;     // RTN_UNICAST, RTN_LOCAL, RTN_UNREACHABLE, ...
    unsigned flags = 0;         // the route's flags (RTNH_F_LINKDOWN, ...)
    bool hasGateway = false;    // the packet goes through a router
    int outputInterface = 0;    // the index of the interface it leaves by, 0 when not given
};

// The request "the route to this IPv4 or IPv6 address" (RTM_GETROUTE) with the sequence number.
std::vector<uint8_t> NetlinkRouteRequest(const sockaddr_storage& address, uint32_t sequence);

// Reads the answer to the request of that sequence number from the bytes of one receive. NO when they
// hold no answer to it or are not well formed.
bool NetlinkReadRouteAnswer(const uint8_t* bytes, size_t size, uint32_t sequence, NetlinkRoute* route);
