#pragma once
// The device component ("device"): the hardware address of the device's primary network interface
// ("en0", Platform/SystemConfiguration/NetworkInterfaces.h) and two identifiers made from it, each a
// SHA-1 digest (40 lower-case hexadecimal digits) of the address with a salt fixed in the program:
// "<address>:<salt>" for the device, "<bundle identifier>_<address>:<salt>" for the device and this
// application. Each is worked out on first use and kept.
//
// A machine whose primary interface is missing or has no hardware address (only a loopback) still gets
// its identifiers: the address is then a locally administered one made from the first six bytes of the
// device's identifier for vendor, which the application's home keeps, so it stays the same from launch
// to launch; a log line says so.

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Platform/Foundation/NSString.h"

class KAFDevice : public KAFContextComponent {
    K_CLASS(KAFDevice, KAFContextComponent)

    static Ref<NSString> componentName() { return ns("device"); }

    // Six two-digit upper-case hexadecimal numbers joined by colons: the primary interface's address, or
    // the stand-in made from the identifier for vendor.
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
