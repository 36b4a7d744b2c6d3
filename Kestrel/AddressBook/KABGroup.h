#pragma once
// A group of the address book: persons as members. Dictionary form: "recordID", "recordType",
// "compositeName" (when the group has a name) and "members" (the members' person dictionaries, in member
// order). Decoding empties the group and then adds a new person decoded from each of "members".
// A range-for over it gives the members of allMembers().

#include "Kestrel/AddressBook/KABEnumeration.h"
#include "Kestrel/AddressBook/KABRecord.h"

class KABPerson;

class KABGroup : public KABRecord {
    K_CLASS(KABGroup, KABRecord)

    // A new, empty group.
    static Ref<KABGroup> group();
    // Raises KInvalidArgumentException for "groupRef" when the record is not a group.
    static Ref<KABGroup> groupWithGroupRef(const ABRecordRef& groupRef);
    virtual void init();
    virtual void initWithGroupRef(const ABRecordRef& groupRef);

    // The members as persons, in member order; empty when there are none.
    Ref<NSArray> allMembers() const;
    // A range-for over the group: its members.
    KABEnumerator<KABPerson> begin() const { return KABEnumerator<KABPerson>(allMembers()); }
    KABEnumerationEnd end() const { return {}; }
    // Raise KErrorException when the book refuses.
    void addMember(const Ref<KABPerson>& person);
    void removeMember(const Ref<KABPerson>& person);
    void removeAllMembers();
    const ABRecordRef& groupRef() const { return recordRef(); }

    Ref<NSDictionary> encodeToDictionary() override;
    void decodeFromDictionary(const Ref<NSDictionary>& dictionary) override;

protected:
    KABGroup() = default;
};
