/*
 * Works out the device's identifiers and keeps each one after it is first made. The hardware
 * address text comes from the primary network interface, or is built from the vendor identifier
 * when that interface has none. Two digests are then made from that address text, each with its
 * own salt, and one of them also with the bundle identifier. Both identifier methods call
 * deviceMACAddress(), so they always rest on the same cached address.
 */
#include "Kestrel/AppFramework/Device/KAFDevice.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/Categories/NSString+KNSStringEnhancements.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSUUID.h"
#include "Platform/SystemConfiguration/NetworkInterfaces.h"
#include "Platform/UIKit/UIDevice.h"

K_DEFINE_CLASS(KAFDevice)

namespace {
// The salts of the two identifiers (12 and 17 characters).
constexpr const char* kDeviceSalt = "kestrel.dev1";
constexpr const char* kDeviceAppSalt = "kestrel.device.ap";
}  // namespace

Ref<NSString> KAFDevice::deviceMACAddress() {
    // The address is cached on the first call, so the fallback is taken and logged at most once
    // for each instance.
    if (deviceMACAddress_) return deviceMACAddress_;
    std::optional<NetworkHardwareAddress> address;
    // The hardware address is only asked for when the primary interface's name resolves.
    if (!NetworkInterfaceResolvedName(kNetworkPrimaryInterfaceName).empty()) {
        address = NetworkInterfaceHardwareAddress(kNetworkPrimaryInterfaceName);
    }
    const bool hasHardwareAddress = address.has_value();
    if (!hasHardwareAddress) {
        Ref<KAFContext> ctx = context();
        Ref<UIDevice> device = ctx && ctx->currentDevice() ? ctx->currentDevice() : UIDevice::currentDevice();
        Ref<NSUUID> identifier = device->identifierForVendor();
        NetworkHardwareAddress standIn;
        // Takes the first standIn.size() bytes of the vendor identifier's bytes as the address.
        std::copy_n(identifier->bytes().begin(), standIn.size(), standIn.begin());
        // Locally administered (bit 1 of the first byte) and unicast (bit 0 clear): no maker's address.
        standIn[0] = static_cast<uint8_t>((standIn[0] | 0x02) & ~0x01);
        address = standIn;
    }
    const NetworkHardwareAddress& b = *address;
    // Six bytes are written as upper-case hex pairs joined by colons, for example "5E:0A:...".
    deviceMACAddress_ = NSString::stringWithFormat("%02X:%02X:%02X:%02X:%02X:%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
    if (!hasHardwareAddress) {
        KAFLogMessage(
            this,
            NSString::stringWithFormat("The primary network interface has no hardware address: the device's "
                                       "identifiers are made from %@, from its identifier for vendor",
                                       deviceMACAddress_),
            nsarray({"device"}), ns(4));
    }
    return deviceMACAddress_;
}

Ref<NSString> KAFDevice::deviceUniqueIdentifier() {
    if (!deviceUniqueIdentifier_) {
        // Digests the address text and the salt, joined by ":".
        deviceUniqueIdentifier_ =
            SHA1DigestString(NSString::stringWithFormat("%@:%@", deviceMACAddress(), ns(kDeviceSalt)));
    }
    return deviceUniqueIdentifier_;
}

Ref<NSString> KAFDevice::deviceAppUniqueIdentifier() {
    if (!deviceAppUniqueIdentifier_) {
        Ref<KAFContext> ctx = context();
        Ref<NSString> bundleIdentifier = ctx ? ctx->mainBundle()->bundleIdentifier() : nullptr;
        // Digests the bundle identifier, "_", the address text, ":" and the salt. Without a
        // context the bundle part is formatted from nil.
        deviceAppUniqueIdentifier_ = SHA1DigestString(
            NSString::stringWithFormat("%@_%@:%@", bundleIdentifier, deviceMACAddress(), ns(kDeviceAppSalt)));
    }
    return deviceAppUniqueIdentifier_;
}
