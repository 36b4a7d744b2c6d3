/*
 * Turns an array of raw records into wrappers, keeping their order, through one template that
 * calls the given factory on each element. A nil array gives an empty array.
 */
#include "Kestrel/AddressBook/KABRecords.h"

#include "Kestrel/AddressBook/KABGroup.h"
#include "Kestrel/AddressBook/KABPerson.h"
#include "Platform/Foundation/NSArray.h"

namespace {

template <class Wrapper>
Ref<NSArray> wrap(const Ref<NSArray>& records, Ref<Wrapper> (*factory)(const ABRecordRef&)) {
    auto wrappers = NSMutableArray::arrayWithCapacity(records ? records->count() : 0);
    if (records) {
        // A person factory raises on a non-person element, which stops the whole conversion.
        for (const Id& record : *records) wrappers->addObject(factory(as<ABRecord>(record)));
    }
    return wrappers;
}

}  // namespace

Ref<NSArray> KABPeopleFromRecords(const Ref<NSArray>& records) { return wrap(records, &KABPerson::personWithPersonRef); }

Ref<NSArray> KABGroupsFromRecords(const Ref<NSArray>& records) { return wrap(records, &KABGroup::groupWithGroupRef); }
