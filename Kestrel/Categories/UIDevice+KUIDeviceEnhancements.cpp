/*
 * Gives the vendor identifier's UUID text, or nil when the device is nil or has no
 * identifierForVendor.
 */
#include "Kestrel/Categories/UIDevice+KUIDeviceEnhancements.h"

#include "Kestrel/Categories/NSString+KNSStringEnhancements.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSUUID.h"

Ref<NSString> KUIDeviceEnhancements_UUIDString(const Ref<UIDevice>& device) {
    Ref<NSUUID> identifier = device ? device->identifierForVendor() : nullptr;
    return identifier ? identifier->UUIDString() : nullptr;
}
