/*
 * Registers the module's five classes in one call, so that lookups by class name find them.
 */
#include "Kestrel/AddressBook/KAddressBook.h"

#include "Kestrel/AddressBook/KABAddressBook.h"
#include "Kestrel/AddressBook/KABGroup.h"
#include "Kestrel/AddressBook/KABMultiValue.h"
#include "Kestrel/AddressBook/KABPerson.h"
#include "Kestrel/AddressBook/KABRecord.h"

void registerKestrelAddressBookClasses() {
    registerClasses<KABAddressBook, KABRecord, KABPerson, KABGroup, KABMultiValue>();
}
