/*
 * Registers the platform, encryption and address-book classes, in that order.
 */
#include "Kestrel/Misc/Kit/KFoundationKit.h"

#include "Kestrel/AddressBook/KAddressBook.h"
#include "Kestrel/Encryption/KEncryption.h"
#include "Platform/Kit/PlatformClasses.h"

void registerKestrelFoundationKit() {
    // A function-local static runs its initializer once, concurrent calls included.
    static const bool registered = [] {
        registerPlatformClasses();
        registerEncryptionClasses();
        registerKestrelAddressBookClasses();
        return true;
    }();
    (void)registered;
}
