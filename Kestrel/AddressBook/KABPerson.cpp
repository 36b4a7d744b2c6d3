// A person of the address book: making one, and its properties, lists and image.

#include "Kestrel/AddressBook/KABPerson.h"

#include "Kestrel/AddressBook/KABMultiValue.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIImage.h"

K_DEFINE_CLASS(KABPerson)

Ref<KABPerson> KABPerson::person() {
    auto person = make<KABPerson>();
    person->init();
    return person;
}

Ref<KABPerson> KABPerson::personWithPersonRef(const ABRecordRef& personRef) {
    auto person = make<KABPerson>();
    person->initWithPersonRef(personRef);
    return person;
}

// The record comes fresh from ABPersonCreate, so a person made by person() starts with no
// properties and belongs to no address book until one adds it.
void KABPerson::init() { initWithRecordRef(ABPersonCreate()); }

void KABPerson::initWithPersonRef(const ABRecordRef& personRef) {
    // The last argument is the condition that must hold. A null ref, or a record whose type is not
    // kABPersonType (a group, for example), raises before anything is stored, so a KABPerson never
    // wraps a group record.
    KInvalidArgumentException::throwExceptionWithArgumentName("personRef", personRef, this, SEL("initWithPersonRef:"),
                                                              nullptr, personRef && personRef->recordType() == kABPersonType);
    initWithRecordRef(personRef);
}

Ref<UIImage> KABPerson::image() const {
    // A person's image data may come from anywhere (another application, a synchronised card): it is
    // decoded within the bound of pictures from outside, shrunk to it when it is larger.
    Ref<NSData> data = newImageData();
    // Without image data nothing is decoded and nil comes back at once; with data, decoding can
    // still give nil.
    return data ? UIImage::imageWithDataToFill(data, CGImageDecodeTargetWithin()) : nullptr;
}

void KABPerson::setImage(const Ref<UIImage>& image) {
    // A nil image removes the stored data rather than storing empty data, and a refusal by the
    // book raises with the error it filled in.
    if (!image) {
        Ref<NSError> error;
        raiseUnless(ABPersonRemoveImageData(recordRef(), &error), error);
        return;
    }
    // JPEG keeps no transparency, so an image with an alpha channel comes back opaque. If no JPEG
    // data can be made, setImageData receives nil and raises.
    setImageData(UIImageJPEGRepresentation(image, 0.9));
}

void KABPerson::setImageData(const Ref<NSData>& imageData) {
    Ref<NSError> error;
    // The error stays empty unless the call fills it, and raiseUnless raises only when the call
    // returns false.
    raiseUnless(ABPersonSetImageData(recordRef(), imageData, &error), error);
}

// Each getter casts the copied value to NSString, so a missing value, or a value of another kind,
// reads as nil. Each setter passes nil on, which removes the value.
#define KAB_DEFINE_TEXT(getter, setter, property)                                                    \
    Ref<NSString> KABPerson::getter() const { return as<NSString>(copyValueForProperty(property)); } \
    void KABPerson::setter(const Ref<NSString>& value) { setValueForProperty(value, property); }
// Expands to thirteen getter and setter pairs, one for each text in KAB_PERSON_TEXTS.
KAB_PERSON_TEXTS(KAB_DEFINE_TEXT)
#undef KAB_DEFINE_TEXT

Ref<NSDate> KABPerson::birthday() const { return as<NSDate>(copyValueForProperty(kABPersonBirthdayProperty)); }

void KABPerson::setBirthday(const Ref<NSDate>& birthday) { setValueForProperty(birthday, kABPersonBirthdayProperty); }

// The creation and modification dates have no setters here; only the book sets them.
Ref<NSDate> KABPerson::creationDate() const { return as<NSDate>(copyValueForProperty(kABPersonCreationDateProperty)); }

Ref<NSDate> KABPerson::modificationDate() const {
    return as<NSDate>(copyValueForProperty(kABPersonModificationDateProperty));
}

int KABPerson::kind() const {
    auto number = as<NSNumber>(copyValueForProperty(kABPersonKindProperty));
    // A missing kind, or one that is not a number, reads as 0.
    return number ? number->intValue() : 0;
}

void KABPerson::setKind(int kind) { setValueForProperty(NSNumber::numberWithInt(kind), kABPersonKindProperty); }

// The kind constants are number objects, so they are compared by their int values.
bool KABPerson::kindIsPerson() const { return kind() == kABPersonKindPerson->intValue(); }

bool KABPerson::kindIsOrganization() const { return kind() == kABPersonKindOrganization->intValue(); }

Ref<KABMultiValue> KABPerson::listForProperty(ABPropertyID property) const {
    // The value is a copy taken from the record, so changes to the returned list reach the person
    // only when it is passed back through the matching setter.
    auto list = as<ABMultiValue>(copyValueForProperty(property));
    return list ? KABMultiValue::multiValueWithMultiValueRef(list) : nullptr;
}

void KABPerson::setListForProperty(const Ref<KABMultiValue>& list, ABPropertyID property) {
    // A nil list passes a null value, which removes every entry of the property.
    setValueForProperty(list ? list->multiValueRef() : nullptr, property);
}

#define KAB_DEFINE_LIST(getter, setter, property)                                        \
    Ref<KABMultiValue> KABPerson::getter() const { return listForProperty(property); } \
    void KABPerson::setter(const Ref<KABMultiValue>& value) { setListForProperty(value, property); }
// Expands to seven getter and setter pairs, one for each list in KAB_PERSON_LISTS.
KAB_PERSON_LISTS(KAB_DEFINE_LIST)
#undef KAB_DEFINE_LIST

#define KAB_DEFINE_SHORTCUT(name, Class, list, label)               \
    Ref<Class> KABPerson::name() const {                            \
        Ref<KABMultiValue> values = list();                         \
        return values ? as<Class>(values->firstValueWithLabel(label)) : nullptr; \
    }
KAB_PERSON_SHORTCUTS(KAB_DEFINE_SHORTCUT)
#undef KAB_DEFINE_SHORTCUT

NSComparisonResult KABPerson::compareByNameWithPersonUsingSortOrdering(const Ref<KABPerson>& person,
                                                                       ABPersonSortOrdering ordering) const {
    // ordering picks first-name or last-name order. A nil person is passed on as a null record.
    return ABPersonComparePeopleByName(recordRef(), person ? person->recordRef() : nullptr, ordering);
}

