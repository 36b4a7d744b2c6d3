#pragma once
// Arrays of the address book's records as arrays of new wrappers, in the same order.

#include "Platform/Foundation/FoundationFwd.h"

// Persons (KABPerson) of an array of person records.
Ref<NSArray> KABPeopleFromRecords(const Ref<NSArray>& records);
// Groups (KABGroup) of an array of group records.
Ref<NSArray> KABGroupsFromRecords(const Ref<NSArray>& records);
