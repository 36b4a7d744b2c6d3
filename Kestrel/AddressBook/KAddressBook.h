#pragma once
// The address-book module: the book with its memo cache, persons, groups and labelled lists.

// Makes the records of the module's classes so that NSClassFromString finds them.
void registerKestrelAddressBookClasses();
