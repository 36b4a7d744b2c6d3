// The Linux backend against this machine's own routes: loopback always, the default route and the
// machine's own address where the machine has them.
#include <gtest/gtest.h>

#include <arpa/inet.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "Platform/Foundation/Foundation.h"
#include "Platform/SystemConfiguration/NetworkInterfaces.h"
#include "Platform/SystemConfiguration/SCNetworkReachability.h"
#include "tests/support/VirtualTime.h"

namespace {

// The exact flags a loopback or own-address target must read: reachable, local and direct. Tests
// compare with equality, so any further bit set would fail them.
constexpr SCNetworkReachabilityFlags kLocal = kSCNetworkReachabilityFlagsReachable |
                                              kSCNetworkReachabilityFlagsIsLocalAddress |
                                              kSCNetworkReachabilityFlagsIsDirect;

// Takes an address already in network byte order and stores it as it stands, so callers pass
// htonl(INADDR_LOOPBACK) or a value straight from NetworkInterfaceActiveIPv4Addresses. The
// sockaddr_in is zero-filled, which leaves the port and padding at zero.
SCNetworkReachabilityRef forAddress(uint32_t networkOrder) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = networkOrder;
    return SCNetworkReachabilityCreateWithAddress(reinterpret_cast<const sockaddr*>(&address));
}

// If the flags cannot be read, this records a non-fatal failure and returns 0, so the caller's
// comparison fails too instead of seeing unset flags.
SCNetworkReachabilityFlags flagsOf(const SCNetworkReachabilityRef& target) {
    SCNetworkReachabilityFlags flags = 0;
    EXPECT_TRUE(SCNetworkReachabilityGetFlags(target, &flags));
    return flags;
}

// Whether the kernel's IPv4 table has a default route, read from /proc rather than through netlink.
bool hasDefaultRoute() {
    std::ifstream routes("/proc/net/route");
    std::string line;
    std::getline(routes, line);  // the heading
    while (std::getline(routes, line)) {
        std::istringstream fields(line);
        std::string interface, destination, gateway, flags, refcnt, use, metric, mask;
        // The columns are read in the table's order. The flags and counters are read only to reach
        // the mask; the match uses just the destination and mask columns.
        fields >> interface >> destination >> gateway >> flags >> refcnt >> use >> metric >> mask;
        if (destination == "00000000" && mask == "00000000") return true;
    }
    return false;
}

// A callback that does nothing: setting a callback must succeed before the target is scheduled.
void noop(const SCNetworkReachabilityRef&, SCNetworkReachabilityFlags, const Id&) {}

using LinuxReachabilityTest = VirtualTimeTest;

TEST_F(LinuxReachabilityTest, LoopbackIsLocalAndDirect) {
    EXPECT_EQ(flagsOf(forAddress(htonl(INADDR_LOOPBACK))), kLocal);
    auto name = SCNetworkReachabilityCreateWithName("localhost");
    ASSERT_NE(name, nullptr);
    // The name target is masked, so it only has to carry the three local bits; the address target
    // above must match exactly.
    EXPECT_EQ(flagsOf(name) & kLocal, kLocal);

    // Changes are followed through a netlink socket on the run loop.
    ASSERT_TRUE(SCNetworkReachabilitySetCallback(name, noop, {}));
    EXPECT_TRUE(SCNetworkReachabilityScheduleWithRunLoop(name, NSRunLoop::mainRunLoop(), NSDefaultRunLoopMode));
    // Moves virtual time by zero while the target is scheduled on the main run loop.
    advance(0);
    EXPECT_TRUE(SCNetworkReachabilityUnscheduleFromRunLoop(name, NSRunLoop::mainRunLoop(), NSDefaultRunLoopMode));
    // A second unschedule from the same loop and mode returns false, because the target is no
    // longer scheduled there.
    EXPECT_FALSE(SCNetworkReachabilityUnscheduleFromRunLoop(name, NSRunLoop::mainRunLoop(), NSDefaultRunLoopMode));
}

TEST_F(LinuxReachabilityTest, TheMachinesOwnAddressIsLocal) {
    auto addresses = NetworkInterfaceActiveIPv4Addresses();
    ASSERT_TRUE(addresses.has_value());
    // Loopback is left out of this list, so a machine with loopback alone skips the test instead
    // of failing it.
    if (addresses->empty()) GTEST_SKIP() << "this machine has no active IPv4 interface besides loopback";
    EXPECT_EQ(flagsOf(forAddress(addresses->front())), kLocal);
}

TEST_F(LinuxReachabilityTest, TheInternetIsReachableThroughTheDefaultRoute) {
    // INADDR_ANY is zero, so it needs no byte-order conversion.
    SCNetworkReachabilityFlags flags = flagsOf(forAddress(INADDR_ANY));
    if (!hasDefaultRoute()) {
        std::printf("No default route on this machine: the internet connection must read as not reachable.\n");
        EXPECT_EQ(flags & kSCNetworkReachabilityFlagsReachable, 0u);
        return;
    }
    EXPECT_NE(flags & kSCNetworkReachabilityFlagsReachable, 0u);
    // Reached through the default route, the target must not read as a local address.
    EXPECT_EQ(flags & kSCNetworkReachabilityFlagsIsLocalAddress, 0u);
}

}  // namespace
