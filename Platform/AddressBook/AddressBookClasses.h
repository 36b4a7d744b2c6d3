#pragma once
// Makes the records of the address book's platform classes so that NSClassFromString finds them.
void registerAddressBookClasses();
