/*
 * Answers reachability by asking the kernel, over a new netlink socket for each question, which
 * route a packet to each of the target's addresses would take, and turning that route into flags.
 * Host names are resolved with getaddrinfo and cached per name for a minute. Watching binds a
 * second, non-blocking netlink socket to the link, address and route groups and registers it with
 * the main run loop. Each batch of events is drained, then the name cache is emptied and the
 * stored change function is called once. startWatching sets the event socket, its run-loop token
 * and that function together, and stopWatching clears them together.
 */
#include "Platform/SystemConfiguration/SCNetworkReachabilityLinuxBackend.h"

#include <arpa/inet.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <net/if.h>
#include <netdb.h>
#include <poll.h>
#include <string.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>

#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/System/PlatformClock.h"
#include "Platform/SystemConfiguration/NetlinkRoute.h"
#include "Platform/SystemConfiguration/SCNetworkReachability.h"

namespace {

// The number of seconds a resolved name is reused, measured on the monotonic clock in resolve().
constexpr double kResolvedLifetime = 60;
// The size of the buffer for one netlink receive, in bytes.
constexpr size_t kReceiveSize = 8192;

// The zero address asks for the default route: a documentation address (never routed specially)
// takes the route that any address outside our networks takes.
sockaddr_storage routeProbe(const sockaddr_storage& address) {
    sockaddr_storage probe = address;
    if (address.ss_family == AF_INET) {
        auto& in4 = reinterpret_cast<sockaddr_in&>(probe);
        if (in4.sin_addr.s_addr == INADDR_ANY) inet_pton(AF_INET, "198.51.100.1", &in4.sin_addr);
    } else if (address.ss_family == AF_INET6) {
        auto& in6 = reinterpret_cast<sockaddr_in6&>(probe);
        if (IN6_IS_ADDR_UNSPECIFIED(&in6.sin6_addr)) inet_pton(AF_INET6, "2001:db8::1", &in6.sin6_addr);
    }
    return probe;
}

// Asks the kernel for the route to the address; NO when it cannot be asked.
bool askRoute(const sockaddr_storage& address, NetlinkRoute* route) {
    // Each request gets the next number, and NetlinkReadRouteAnswer accepts only an answer that
    // carries it.
    static uint32_t sequence = 0;
    int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return false;
    timeval timeout{1, 0};  // the kernel answers at once; this only guards against a lost answer
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    uint32_t number = ++sequence;
    std::vector<uint8_t> request = NetlinkRouteRequest(address, number);
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    bool answered = false;
    if (::sendto(fd, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&kernel), sizeof kernel) >= 0) {
        std::vector<uint8_t> buffer(kReceiveSize);
        for (;;) {
            ssize_t received = ::recv(fd, buffer.data(), buffer.size(), 0);
            // Interrupted receives are retried; a timeout, an error or a zero-length read ends the
            // wait with no answer.
            if (received < 0 && errno == EINTR) continue;
            if (received <= 0) break;
            // A receive that does not read as the answer to this request is skipped, and the loop
            // receives again.
            if (NetlinkReadRouteAnswer(buffer.data(), static_cast<size_t>(received), number, route)) {
                answered = true;
                break;
            }
        }
    }
    ::close(fd);
    return answered;
}

bool isWideAreaInterface(int index) {
    char name[IF_NAMESIZE] = "";
    // A non-positive index means the route named no interface, so it does not count as wide-area;
    // only names that begin with "ww" or "ppp" do.
    if (index <= 0 || !if_indextoname(static_cast<unsigned>(index), name)) return false;
    std::string_view text(name);
    return text.starts_with("ww") || text.starts_with("ppp");
}

SCNetworkReachabilityFlags flagsForRoute(const NetlinkRoute& route) {
    // A kernel refusal, or a route whose link is down, gives no flags, the same as an unreachable
    // route.
    if (route.error != 0 || (route.flags & RTNH_F_LINKDOWN)) return 0;
    switch (route.type) {
        case RTN_LOCAL:
            return kSCNetworkReachabilityFlagsReachable | kSCNetworkReachabilityFlagsIsLocalAddress |
                   kSCNetworkReachabilityFlagsIsDirect;
        case RTN_UNICAST:
        case RTN_BROADCAST:
        case RTN_MULTICAST:
        case RTN_ANYCAST: {
            SCNetworkReachabilityFlags flags = kSCNetworkReachabilityFlagsReachable;
            // A route with no gateway reaches the destination on an attached link, so IsDirect is
            // set.
            if (!route.hasGateway) flags |= kSCNetworkReachabilityFlagsIsDirect;
            if (isWideAreaInterface(route.outputInterface)) flags |= kSCNetworkReachabilityFlagsIsWWAN;
            return flags;
        }
        default:  // unreachable, blackhole, prohibit, throw
            return 0;
    }
}

}  // namespace

SCNetworkReachabilityLinuxBackend::~SCNetworkReachabilityLinuxBackend() { stopWatching(); }

const std::vector<sockaddr_storage>& SCNetworkReachabilityLinuxBackend::resolve(const std::string& name) {
    double now = PlatformClock::monotonicNow();
    auto found = resolved_.find(name);
    // An entry resolved at time 100 is reused when asked at 159.9, and resolved again when asked
    // at 160.
    if (found != resolved_.end() && now - found->second.time < kResolvedLifetime) return found->second.addresses;
    Resolved entry{now, {}};
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_DGRAM;
    // AI_ADDRCONFIG returns only the families for which the host has a configured address.
    hints.ai_flags = AI_ADDRCONFIG;
    addrinfo* list = nullptr;
    // A failed lookup still stores an empty list, so the name counts as unreachable until the
    // entry expires or a network change clears the cache.
    if (::getaddrinfo(name.c_str(), nullptr, &hints, &list) == 0) {
        for (addrinfo* info = list; info; info = info->ai_next) {
            // Only IPv4 and IPv6 results that fit in sockaddr_storage are kept; SOCK_DGRAM makes
            // getaddrinfo list each address once instead of once per socket type.
            if ((info->ai_family != AF_INET && info->ai_family != AF_INET6) || info->ai_addrlen > sizeof(sockaddr_storage))
                continue;
            sockaddr_storage address{};
            memcpy(&address, info->ai_addr, info->ai_addrlen);
            entry.addresses.push_back(address);
        }
        ::freeaddrinfo(list);
    }
    // Returns a reference into the map, which stays valid until the entry is replaced or the cache
    // is cleared; flagsForTarget copies it at once.
    Resolved& slot = resolved_[name];
    slot = std::move(entry);
    return slot.addresses;
}

bool SCNetworkReachabilityLinuxBackend::flagsForTarget(const SCNetworkReachabilityTarget& target,
                                                       SCNetworkReachabilityFlags* flags) {
    std::vector<sockaddr_storage> addresses;
    if (target.isAddress()) {
        // A single address is probed, with the zero address swapped for the default-route probe.
        addresses.push_back(routeProbe(target.address));
    } else {
        addresses = resolve(target.name);
    }
    // The first address with a route decides; a name that does not resolve is not reachable.
    *flags = 0;
    for (const auto& address : addresses) {
        NetlinkRoute route;
        // If the route for any address cannot be asked, the whole read fails instead of that
        // address being skipped.
        if (!askRoute(address, &route)) return false;
        SCNetworkReachabilityFlags found = flagsForRoute(route);
        if (found & kSCNetworkReachabilityFlagsReachable) {
            *flags = found;
            break;
        }
    }
    return true;
}

bool SCNetworkReachabilityLinuxBackend::startWatching(std::function<void()> changed) {
    // Any earlier event socket is closed first, so only one subscription and one run-loop source
    // exist at a time.
    stopWatching();
    int fd = ::socket(AF_NETLINK, SOCK_RAW | SOCK_NONBLOCK | SOCK_CLOEXEC, NETLINK_ROUTE);
    if (fd < 0) return false;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK | RTMGRP_IPV4_IFADDR | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_IFADDR | RTMGRP_IPV6_ROUTE;
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return false;
    }
    eventSocket_ = fd;
    changed_ = std::move(changed);
    // The handler captures this, so the source must be removed before the backend is destroyed;
    // the destructor's stopWatching does that.
    sourceToken_ = NSRunLoop::mainRunLoop()->addFileDescriptorSource(fd, POLLIN, [this](short) { readEvents(); });
    return true;
}

void SCNetworkReachabilityLinuxBackend::stopWatching() {
    if (eventSocket_ < 0) return;
    NSRunLoop::mainRunLoop()->removeFileDescriptorSource(sourceToken_);
    ::close(eventSocket_);
    eventSocket_ = -1;
    sourceToken_ = 0;
    changed_ = nullptr;
}

void SCNetworkReachabilityLinuxBackend::readEvents() {
    // Which link, address or route changed does not matter: every target is looked at again.
    std::vector<uint8_t> buffer(kReceiveSize);
    for (;;) {
        ssize_t received = ::recv(eventSocket_, buffer.data(), buffer.size(), 0);
        // Drains the non-blocking socket until it would block. ENOBUFS means that events were
        // dropped, but the full check of every target that follows covers them.
        if (received > 0 || (received < 0 && (errno == EINTR || errno == ENOBUFS))) continue;
        break;
    }
    // Resolved addresses may have changed with the network, so the cached names are discarded
    // before the targets are asked again.
    resolved_.clear();
    // The function is copied first, since it may call stopWatching, which clears changed_.
    if (auto changed = changed_) changed();
}
