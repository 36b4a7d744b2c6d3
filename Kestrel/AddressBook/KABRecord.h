#pragma once
// A record of the address book: a person or a group. Subclasses write it to and read it from a plain
// dictionary; the record itself cannot (KAbstractMethodException).

#include "Kestrel/AddressBook/KDictionaryCoding.h"
#include "Platform/AddressBook/ABAddressBook.h"
#include "Platform/Foundation/NSObject.h"

class KABRecord : public NSObject, public KDictionaryCoding {
    K_CLASS(KABRecord, NSObject)

    // Holds the record (retained), letting go of the one it held before.
    virtual void initWithRecordRef(const ABRecordRef& recordRef);

    ABRecordID recordID() const { return ABRecordGetRecordID(recordRef_); }
    // 0 person, 1 group.
    ABRecordType recordType() const { return ABRecordGetRecordType(recordRef_); }
    Ref<NSString> compositeName() const { return ABRecordCopyCompositeName(recordRef_); }
    const ABRecordRef& recordRef() const { return recordRef_; }

    // The property's value (a new copy of a list); nil when there is none.
    Id copyValueForProperty(ABPropertyID property) const;
    // A nil value removes the property's value. Raises KErrorException when the record refuses.
    void setValueForProperty(const Id& value, ABPropertyID property);

    Ref<NSDictionary> encodeToDictionary() override;
    void decodeFromDictionary(const Ref<NSDictionary>& dictionary) override;

protected:
    KABRecord() = default;
    // Raises KErrorException with the error when succeeded is NO.
    static void raiseUnless(bool succeeded, const Ref<NSError>& error);

private:
    ABRecordRef recordRef_;
};
