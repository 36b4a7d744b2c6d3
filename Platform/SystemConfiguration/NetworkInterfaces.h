#pragma once
// The system's network interfaces and their addresses (getifaddrs), and the hardware address by which
// the device is known. The platform names its primary interface "en0"; here "en0" stands for the
// interface that the setting names, else the first interface that is not a loopback and has a hardware
// address.

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One entry of the list: an interface with one of its addresses.
struct NetworkInterfaceAddress {
    std::string name;
    unsigned flags = 0;                    // IFF_UP, IFF_LOOPBACK, ...
    int family = 0;                        // AF_INET, AF_INET6 or AF_PACKET
    uint32_t ipv4Address = 0;              // AF_INET: in network byte order
    std::vector<uint8_t> hardwareAddress;  // AF_PACKET: the link-level address
};

using NetworkInterfaceList = std::vector<NetworkInterfaceAddress>;
using NetworkHardwareAddress = std::array<uint8_t, 6>;

inline constexpr std::string_view kNetworkPrimaryInterfaceName = "en0";

// The system's list in its order; nothing when it cannot be read.
std::optional<NetworkInterfaceList> NetworkInterfaceAddresses();

// The IPv4 addresses (network byte order) of the interfaces that are up and are not loopbacks, in list
// order; nothing when the list cannot be read.
std::optional<std::vector<uint32_t>> NetworkInterfaceActiveIPv4Addresses();

// The interface a name stands for: "en0" is the primary interface, other names are themselves. Empty
// when "en0" finds no interface.
std::string NetworkInterfaceResolvedName(std::string_view name);
// The six-byte hardware address of the named interface ("en0": the primary one); nothing when it has
// none or does not exist.
std::optional<NetworkHardwareAddress> NetworkInterfaceHardwareAddress(std::string_view name);

// The setting: the name of the interface that "en0" stands for; empty restores the first interface
// with a hardware address.
void NetworkInterfaceSetPrimaryName(std::string name);

// Replaces the system's list with what the function answers (nothing: the list cannot be read), for
// tests of machines that this one is not; an empty function restores getifaddrs.
void NetworkInterfaceSetListSource(std::function<std::optional<NetworkInterfaceList>()> source);
