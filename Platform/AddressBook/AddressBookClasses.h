#pragma once
// Makes the records of the address book's platform classes so that NSClassFromString finds them, and keeps
// the address book's folder in the home (ApplicationHome::KeptPlace); keeping it again does nothing.

#include "Platform/System/ApplicationHome.h"

void registerAddressBookClasses();

// The person's address book: its database and journals (ABAddressBook.cpp).
extern const ApplicationHome::KeptPlace kAddressBookFolder;
