/*
 * Registers the platform, encryption and address book classes, in that order, once per process;
 * the function-local static makes every later call do nothing.
 */
#include "Kestrel/Misc/KFoundationKit.h"

#include "Kestrel/AddressBook/KAddressBook.h"
#include "Kestrel/Encryption/KEncryption.h"
#include "Platform/Headless/PlatformClasses.h"

void registerKestrelFoundationKit() {
    static const bool registered = [] {
        registerPlatformClasses();
        registerEncryptionClasses();
        registerKestrelAddressBookClasses();
        return true;
    }();
    (void)registered;
}
