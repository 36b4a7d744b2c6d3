/*
 * Tests the interface list layer, mostly by replacing its list source with hand-made entries and
 * once against this machine. The link and ipv4 helpers build AF_PACKET and AF_INET entries. The
 * text helper prints an optional hardware address as six colon-separated hex pairs, or "none".
 * NetworkInterfaceSetListSource and NetworkInterfaceSetPrimaryName set state that later calls to
 * NetworkInterfaceHardwareAddress and NetworkInterfaceActiveIPv4Addresses read, so each case sets
 * both before it queries.
 */
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <cstdio>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "Platform/SystemConfiguration/NetworkInterfaces.h"
#include "tests/support/VirtualTime.h"

namespace {

// A link-layer entry whose hardware address may have any length; the tunnel passes an empty one.
NetworkInterfaceAddress link(const char* name, unsigned flags, std::vector<uint8_t> hardware) {
    NetworkInterfaceAddress entry;
    entry.name = name;
    entry.flags = flags;
    entry.family = AF_PACKET;
    entry.hardwareAddress = std::move(hardware);
    return entry;
}

// inet_pton writes the address into ipv4Address in network byte order, the form the active-address
// list returns.
NetworkInterfaceAddress ipv4(const char* name, unsigned flags, const char* address) {
    NetworkInterfaceAddress entry;
    entry.name = name;
    entry.flags = flags;
    entry.family = AF_INET;
    inet_pton(AF_INET, address, &entry.ipv4Address);
    return entry;
}

std::string text(const std::optional<NetworkHardwareAddress>& address) {
    if (!address) return "none";
    // Eighteen bytes hold twelve hex digits, five colons and the terminator.
    char buffer[18];
    std::snprintf(buffer, sizeof buffer, "%02x:%02x:%02x:%02x:%02x:%02x", (*address)[0], (*address)[1], (*address)[2],
                  (*address)[3], (*address)[4], (*address)[5]);
    return buffer;
}

using NetworkInterfacesTest = VirtualTimeTest;

TEST_F(NetworkInterfacesTest, PrimaryInterfaceStandsForEn0) {
    const auto loopback = link("lo", IFF_UP | IFF_LOOPBACK, {0, 0, 0, 0, 0, 0});
    const auto tunnel = link("tun0", IFF_UP, {});
    const auto ethernet = link("eth0", IFF_UP, {0x02, 0x42, 0xac, 0x11, 0x00, 0x02});
    const auto wireless = link("wlan0", 0, {0xa4, 0x5e, 0x60, 0xd1, 0x22, 0x0f});
    struct Case {
        std::optional<NetworkInterfaceList> list;
        std::string setting;
        std::string name;
        std::string expected;
    };
    // From these rows: with no setting, en0 is the first non-loopback entry that has a hardware
    // address, up or not. The tunnel has none, so in row two the down wlan0 wins. A setting names
    // the interface outright, and there is no fallback when it is absent, so row four gives none.
    // Any other name is looked up as given, loopback included. No list at all gives none.
    const std::vector<Case> cases = {
        {NetworkInterfaceList{loopback, ethernet, wireless}, "", "en0", "02:42:ac:11:00:02"},
        {NetworkInterfaceList{loopback, tunnel, wireless, ethernet}, "", "en0", "a4:5e:60:d1:22:0f"},
        {NetworkInterfaceList{loopback, ethernet, wireless}, "wlan0", "en0", "a4:5e:60:d1:22:0f"},
        {NetworkInterfaceList{loopback, ethernet}, "wlan0", "en0", "none"},
        {NetworkInterfaceList{loopback, tunnel}, "", "en0", "none"},
        {NetworkInterfaceList{loopback, ethernet, wireless}, "", "wlan0", "a4:5e:60:d1:22:0f"},
        {NetworkInterfaceList{loopback, ethernet}, "", "lo", "00:00:00:00:00:00"},
        {std::nullopt, "", "en0", "none"},
    };
    for (const Case& test : cases) {
        // The lambda holds its own copy of the case's list, so the installed source keeps
        // returning it after the loop moves on.
        NetworkInterfaceSetListSource([list = test.list] { return list; });
        NetworkInterfaceSetPrimaryName(test.setting);
        EXPECT_EQ(text(NetworkInterfaceHardwareAddress(test.name)), test.expected)
            << test.name << " with the setting \"" << test.setting << "\"";
    }
}

TEST_F(NetworkInterfacesTest, ActiveIPv4AddressesLeaveOutLoopbackAndDownInterfaces) {
    NetworkInterfaceSetListSource([] {
        NetworkInterfaceAddress v6;
        v6.name = "eth0";
        v6.flags = IFF_UP;
        v6.family = AF_INET6;
        // Left out: lo for being loopback, eth1 for being down, and the AF_INET6 entry. The two
        // that remain keep their list order, and docker0 counts because it is up and not loopback.
        return std::optional(NetworkInterfaceList{ipv4("lo", IFF_UP | IFF_LOOPBACK, "127.0.0.1"),
                                                  ipv4("eth1", 0, "10.0.0.2"), v6,
                                                  ipv4("eth0", IFF_UP, "192.0.2.10"),
                                                  ipv4("docker0", IFF_UP, "172.17.0.1")});
    });
    auto addresses = NetworkInterfaceActiveIPv4Addresses();
    ASSERT_TRUE(addresses.has_value());
    std::vector<std::string> texts;
    for (uint32_t address : *addresses) {
        char buffer[INET_ADDRSTRLEN];
        // Each address goes back to dotted text, so the expectation can be written as literals.
        texts.push_back(inet_ntop(AF_INET, &address, buffer, sizeof buffer));
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"192.0.2.10", "172.17.0.1"}));

    // A source with no list gives no result rather than an empty one.
    NetworkInterfaceSetListSource([] { return std::optional<NetworkInterfaceList>(); });
    EXPECT_FALSE(NetworkInterfaceActiveIPv4Addresses().has_value());
}

TEST_F(NetworkInterfacesTest, TheMachinesListAndHardwareAddress) {
    auto list = NetworkInterfaceAddresses();
    ASSERT_TRUE(list.has_value());
    bool loopback = false;
    for (const auto& entry : *list) {
        if (entry.family == AF_INET && (entry.flags & IFF_LOOPBACK) && entry.ipv4Address == htonl(INADDR_LOOPBACK)) {
            loopback = true;
        }
    }
    EXPECT_TRUE(loopback) << "127.0.0.1 on a loopback interface";

    std::string primary = NetworkInterfaceResolvedName("en0");
    // An empty name means en0 resolves to nothing here.
    if (primary.empty()) GTEST_SKIP() << "this machine has no interface with a hardware address besides loopback";
    // The kernel's own text of the address, read from sysfs.
    std::ifstream sysfs("/sys/class/net/" + primary + "/address");
    std::string expected;
    ASSERT_TRUE(std::getline(sysfs, expected)) << primary;
    // The text helper prints lower-case pairs with colons, the form sysfs uses, so the two strings
    // compare directly.
    EXPECT_EQ(text(NetworkInterfaceHardwareAddress("en0")), expected);
}

}  // namespace
