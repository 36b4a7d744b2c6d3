/*
 * Registers three address book classes for lookup by name and keeps the book's folder.
 */
#include "Platform/AddressBook/AddressBookClasses.h"

#include "Platform/AddressBook/ABAddressBook.h"
#include "Platform/AddressBook/ABMultiValue.h"

void registerAddressBookClasses() {
    registerClasses<ABAddressBook, ABRecord, ABMultiValue>();
    kAddressBookFolder.keep();
}
