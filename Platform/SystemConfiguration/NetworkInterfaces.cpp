/*
 * Builds the interface list either from getifaddrs or from a function installed by
 * NetworkInterfaceSetListSource, and reads a fresh list on every query, so nothing about the
 * interfaces is cached. The primary-name setting and the list source share one Settings object,
 * made on first use. Resolving "en0" takes the setting first, and only when it is empty scans the
 * list for the first non-loopback entry with a six-byte link address. The hardware-address lookup
 * resolves the name and then searches a newly read list for that interface's link entry.
 */
#include "Platform/SystemConfiguration/NetworkInterfaces.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <algorithm>

namespace {

struct Settings {
    std::string primaryName;
    std::function<std::optional<NetworkInterfaceList>()> source;
};

Settings& settings() {
    // Allocated on the first call and never deleted, so it is never destroyed at exit.
    static Settings* shared = new Settings();
    return *shared;
}

std::optional<NetworkInterfaceList> systemList() {
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0) return std::nullopt;
    NetworkInterfaceList entries;
    for (ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // getifaddrs can give entries with no address; these are dropped, so every kept entry has
        // a family.
        if (!entry->ifa_name || !entry->ifa_addr) continue;
        NetworkInterfaceAddress address;
        address.name = entry->ifa_name;
        address.flags = entry->ifa_flags;
        address.family = entry->ifa_addr->sa_family;
        if (address.family == AF_INET) {
            address.ipv4Address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr)->sin_addr.s_addr;
        } else if (address.family == AF_PACKET) {
            const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
            // sll_halen comes from the system and is clamped to the size of sll_addr, so the copy
            // stays inside the structure; a length of 6 copies six bytes.
            size_t length = std::min<size_t>(link->sll_halen, sizeof link->sll_addr);
            address.hardwareAddress.assign(link->sll_addr, link->sll_addr + length);
        }
        entries.push_back(std::move(address));
    }
    ::freeifaddrs(list);
    return entries;
}

bool hasHardwareAddress(const NetworkInterfaceAddress& entry) {
    // Exactly six bytes are required, the size of NetworkHardwareAddress, so link types with other
    // address lengths never become the primary interface.
    return entry.family == AF_PACKET && entry.hardwareAddress.size() == sizeof(NetworkHardwareAddress) &&
           !(entry.flags & IFF_LOOPBACK);
}

}  // namespace

std::optional<NetworkInterfaceList> NetworkInterfaceAddresses() {
    const auto& source = settings().source;
    return source ? source() : systemList();
}

std::optional<std::vector<uint32_t>> NetworkInterfaceActiveIPv4Addresses() {
    auto list = NetworkInterfaceAddresses();
    if (!list) return std::nullopt;
    std::vector<uint32_t> addresses;
    for (const auto& entry : *list) {
        if (entry.family == AF_INET && (entry.flags & IFF_UP) && !(entry.flags & IFF_LOOPBACK)) {
            addresses.push_back(entry.ipv4Address);
        }
    }
    return addresses;
}

std::string NetworkInterfaceResolvedName(std::string_view name) {
    // Only the exact text "en0" is replaced; any other name, including an empty one, is returned
    // unchanged.
    if (name != kNetworkPrimaryInterfaceName) return std::string(name);
    if (!settings().primaryName.empty()) return settings().primaryName;
    auto list = NetworkInterfaceAddresses();
    if (!list) return {};
    auto primary = std::find_if(list->begin(), list->end(), hasHardwareAddress);
    return primary != list->end() ? primary->name : std::string();
}

std::optional<NetworkHardwareAddress> NetworkInterfaceHardwareAddress(std::string_view name) {
    std::string resolved = NetworkInterfaceResolvedName(name);
    auto list = NetworkInterfaceAddresses();
    if (resolved.empty() || !list) return std::nullopt;
    for (const auto& entry : *list) {
        // The size must match as well, so an interface whose link address is not six bytes gives
        // nothing rather than a shortened or overrun copy.
        if (entry.name == resolved && entry.family == AF_PACKET &&
            entry.hardwareAddress.size() == sizeof(NetworkHardwareAddress)) {
            NetworkHardwareAddress address;
            std::copy(entry.hardwareAddress.begin(), entry.hardwareAddress.end(), address.begin());
            return address;
        }
    }
    return std::nullopt;
}

void NetworkInterfaceSetPrimaryName(std::string name) { settings().primaryName = std::move(name); }

void NetworkInterfaceSetListSource(std::function<std::optional<NetworkInterfaceList>()> source) {
    settings().source = std::move(source);
}
