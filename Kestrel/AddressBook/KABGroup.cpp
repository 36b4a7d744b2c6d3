/*
 * Wraps a platform group record: creation either makes a new platform group or checks that the
 * given record is a group, and the member calls forward to the platform. Dictionary coding writes
 * the group's identifier, type, name and each member's full person dictionary. Decoding replaces
 * the whole membership with persons newly decoded from that list.
 */
#include "Kestrel/AddressBook/KABGroup.h"

#include "Kestrel/AddressBook/KABPerson.h"
#include "Kestrel/AddressBook/KABRecords.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(KABGroup)

Ref<KABGroup> KABGroup::group() {
    auto group = make<KABGroup>();
    group->init();
    return group;
}

Ref<KABGroup> KABGroup::groupWithGroupRef(const ABRecordRef& groupRef) {
    auto group = make<KABGroup>();
    group->initWithGroupRef(groupRef);
    return group;
}

void KABGroup::init() { initWithRecordRef(ABGroupCreate()); }

void KABGroup::initWithGroupRef(const ABRecordRef& groupRef) {
    // The last argument is the condition that must hold, so the exception is raised only when
    // groupRef is null or its record type is not a group.
    KInvalidArgumentException::throwExceptionWithArgumentName("groupRef", groupRef, this, SEL("initWithGroupRef:"),
                                                              nullptr, groupRef && groupRef->recordType() == kABGroupType);
    initWithRecordRef(groupRef);
}

Ref<NSArray> KABGroup::allMembers() const { return KABPeopleFromRecords(ABGroupCopyArrayOfAllMembers(recordRef())); }

void KABGroup::addMember(const Ref<KABPerson>& person) {
    Ref<NSError> error;
    raiseUnless(ABGroupAddMember(recordRef(), person ? person->recordRef() : nullptr, &error), error);
}

void KABGroup::removeMember(const Ref<KABPerson>& person) {
    Ref<NSError> error;
    raiseUnless(ABGroupRemoveMember(recordRef(), person ? person->recordRef() : nullptr, &error), error);
}

void KABGroup::removeAllMembers() {
    // The member list is taken first, so removing members does not disturb the array the loop
    // walks.
    Ref<NSArray> members = allMembers();
    for (const Id& member : *members) removeMember(as<KABPerson>(member));
}

Ref<NSDictionary> KABGroup::encodeToDictionary() {
    auto dictionary = NSMutableDictionary::dictionary();
    dictionary->setObjectForKey(NSNumber::numberWithInt(recordID()), "recordID");
    dictionary->setObjectForKey(NSNumber::numberWithUnsignedInt(recordType()), "recordType");
    if (Ref<NSString> name = compositeName()) dictionary->setObjectForKey(name, "compositeName");
    auto members = NSMutableArray::array();
    Ref<NSArray> persons = allMembers();
    // Each member is written as its whole person dictionary rather than just its identifier, which
    // is what decodeFromDictionary rebuilds persons from.
    for (const Id& member : *persons) members->addObject(as<KABPerson>(member)->encodeToDictionary());
    dictionary->setObjectForKey(members, "members");
    return dictionary;
}

void KABGroup::decodeFromDictionary(const Ref<NSDictionary>& dictionary) {
    // Membership is cleared first, even when the dictionary is nil or has no "members", so
    // decoding such a dictionary leaves an empty group.
    removeAllMembers();
    Id members = dictionary ? dictionary->objectForKey("members") : nullptr;
    if (!members) return;
    // A single value that is not an array is treated as a list of one.
    Ref<NSArray> list = as<NSArray>(members) ? as<NSArray>(members) : NSArray::arrayWithObject(members);
    for (const Id& member : *list) {
        auto description = as<NSDictionary>(member);
        if (!description) {
            // A member that is not a dictionary raises, and members added before it stay in the
            // group.
            KErrorException::exceptionWithError(
                ABAddressBookError(ABAddressBookInvalidArgumentError, ns("A member of \"members\" is not a dictionary")),
                nullptr)
                .raise();
        }
        // Each member becomes a newly created person decoded from its dictionary, not a lookup of
        // an existing record.
        Ref<KABPerson> person = KABPerson::person();
        person->decodeFromDictionary(description);
        // If adding raises, the remaining members are not added.
        addMember(person);
    }
}
