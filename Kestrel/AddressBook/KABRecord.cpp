/*
 * Wraps one ABRecordRef and passes property reads and writes to the AddressBook functions; a
 * refused write becomes a KErrorException through raiseUnless. A subclass stores its record with
 * initWithRecordRef before any other call, and it must override both coding methods, which raise
 * KAbstractMethodException here.
 */
#include "Kestrel/AddressBook/KABRecord.h"

#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSError.h"

K_DEFINE_CLASS(KABRecord)

void KABRecord::initWithRecordRef(const ABRecordRef& recordRef) { recordRef_ = recordRef; }

Id KABRecord::copyValueForProperty(ABPropertyID property) const { return ABRecordCopyValue(recordRef_, property); }

void KABRecord::setValueForProperty(const Id& value, ABPropertyID property) {
    Ref<NSError> error;
    raiseUnless(ABRecordSetValue(recordRef_, property, value, &error), error);
}

void KABRecord::raiseUnless(bool succeeded, const Ref<NSError>& error) {
    // The error passed on is whatever the failed call filled in.
    if (!succeeded) KErrorException::throwExceptionWithError(error, nullptr, false);
}

Ref<NSDictionary> KABRecord::encodeToDictionary() {
    KAbstractMethodException::exceptionWithMethod(SEL("encodeToDictionary"), KABRecord::classObject(), this, nullptr).raise();
}

void KABRecord::decodeFromDictionary(const Ref<NSDictionary>&) {
    KAbstractMethodException::exceptionWithMethod(SEL("decodeFromDictionary:"), KABRecord::classObject(), this, nullptr).raise();
}
