#include "Kestrel/AppFramework/Device/KAFDevice.h"

#include <optional>
#include <string>

#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/Categories/NSString+KNSStringEnhancements.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/SystemConfiguration/NetworkInterfaces.h"

K_DEFINE_CLASS(KAFDevice)

namespace {
// The salts of the two identifiers (12 and 17 characters).
constexpr const char* kDeviceSalt = "kestrel.dev1";
constexpr const char* kDeviceAppSalt = "kestrel.device.ap";
}  // namespace

Ref<NSString> KAFDevice::deviceMACAddress() {
    if (deviceMACAddress_) return deviceMACAddress_;
    K_ASSERT(!NetworkInterfaceResolvedName(kNetworkPrimaryInterfaceName).empty(), "Error: if_nametoindex error");
    std::optional<NetworkHardwareAddress> address = NetworkInterfaceHardwareAddress(kNetworkPrimaryInterfaceName);
    K_ASSERT(address.has_value(), "Error: sysctl, take 1");
    const NetworkHardwareAddress& b = *address;
    deviceMACAddress_ = NSString::stringWithFormat("%02X:%02X:%02X:%02X:%02X:%02X", b[0], b[1], b[2], b[3], b[4], b[5]);
    return deviceMACAddress_;
}

Ref<NSString> KAFDevice::deviceUniqueIdentifier() {
    if (!deviceUniqueIdentifier_) {
        deviceUniqueIdentifier_ =
            SHA1DigestString(NSString::stringWithFormat("%@:%@", deviceMACAddress(), ns(kDeviceSalt)));
    }
    return deviceUniqueIdentifier_;
}

Ref<NSString> KAFDevice::deviceAppUniqueIdentifier() {
    if (!deviceAppUniqueIdentifier_) {
        Ref<KAFContext> ctx = context();
        Ref<NSString> bundleIdentifier = ctx ? ctx->mainBundle()->bundleIdentifier() : nullptr;
        deviceAppUniqueIdentifier_ = SHA1DigestString(
            NSString::stringWithFormat("%@_%@:%@", bundleIdentifier, deviceMACAddress(), ns(kDeviceAppSalt)));
    }
    return deviceAppUniqueIdentifier_;
}
