#pragma once
// The device component ("device"): the hardware address of the device's primary network interface
// ("en0", Platform/SystemConfiguration/NetworkInterfaces.h) and two identifiers made from it, each a
// SHA-1 digest (40 lower-case hexadecimal digits) of the address with a salt fixed in the program:
// "<address>:<salt>" for the device, "<bundle identifier>_<address>:<salt>" for the device and this
// application. Each is worked out on first use and kept.

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Platform/Foundation/NSString.h"

class KAFDevice : public KAFContextComponent {
    K_CLASS(KAFDevice, KAFContextComponent)

    static Ref<NSString> componentName() { return ns("device"); }

    // Six two-digit upper-case hexadecimal numbers joined by colons. Fails the assertion "Error:
    // if_nametoindex error" when there is no such interface, and "Error: sysctl, take 1" when it has no
    // hardware address.
    Ref<NSString> deviceMACAddress();
    Ref<NSString> deviceUniqueIdentifier();
    Ref<NSString> deviceAppUniqueIdentifier();

protected:
    KAFDevice() = default;

private:
    Ref<NSString> deviceMACAddress_;
    Ref<NSString> deviceUniqueIdentifier_;
    Ref<NSString> deviceAppUniqueIdentifier_;
};
