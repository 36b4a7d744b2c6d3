// A person of the address book in its dictionary form: written and read field by field.

#include "Kestrel/AddressBook/KABPerson.h"

#include "Kestrel/AddressBook/KABMultiValue.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"

namespace {

// The kind decides how a field moves. Text and Date values are copied as they are, List fields go
// through KABMultiValue's array form, and Kind is always written as a number.
enum class FieldKind { Text, Date, List, Kind };

struct Field {
    const char* key;
    ABPropertyID property;
    FieldKind kind;
    // True only for creationDate and modificationDate, whose values decodeFromDictionary skips
    // even when the dictionary holds them.
    bool setByBook;  // written, never read
};

// The dictionary form's fields after "image", in their order.
constexpr Field kFields[] = {
    {"firstName", kABPersonFirstNameProperty, FieldKind::Text, false},
    {"lastName", kABPersonLastNameProperty, FieldKind::Text, false},
    {"middleName", kABPersonMiddleNameProperty, FieldKind::Text, false},
    {"prefix", kABPersonPrefixProperty, FieldKind::Text, false},
    {"suffix", kABPersonSuffixProperty, FieldKind::Text, false},
    {"nickname", kABPersonNicknameProperty, FieldKind::Text, false},
    {"firstNamePhonetic", kABPersonFirstNamePhoneticProperty, FieldKind::Text, false},
    {"lastNamePhonetic", kABPersonLastNamePhoneticProperty, FieldKind::Text, false},
    {"middleNamePhonetic", kABPersonMiddleNamePhoneticProperty, FieldKind::Text, false},
    {"organization", kABPersonOrganizationProperty, FieldKind::Text, false},
    {"jobTitle", kABPersonJobTitleProperty, FieldKind::Text, false},
    {"department", kABPersonDepartmentProperty, FieldKind::Text, false},
    {"emails", kABPersonEmailProperty, FieldKind::List, false},
    {"birthday", kABPersonBirthdayProperty, FieldKind::Date, false},
    {"note", kABPersonNoteProperty, FieldKind::Text, false},
    {"creationDate", kABPersonCreationDateProperty, FieldKind::Date, true},
    {"modificationDate", kABPersonModificationDateProperty, FieldKind::Date, true},
    {"addresses", kABPersonAddressProperty, FieldKind::List, false},
    {"dates", kABPersonDateProperty, FieldKind::List, false},
    {"kind", kABPersonKindProperty, FieldKind::Kind, false},
    {"phones", kABPersonPhoneProperty, FieldKind::List, false},
    {"instantMessages", kABPersonInstantMessageProperty, FieldKind::List, false},
    {"URLs", kABPersonURLProperty, FieldKind::List, false},
    {"relatedNames", kABPersonRelatedNamesProperty, FieldKind::List, false},
};

// Builds an address-book invalid-argument error that names the key. For example, "emails" given as
// a string gives the message The value of "emails" is not of the kind it must be. The function
// never returns, so a failed cast is never used afterwards.
[[noreturn]] void raiseWrongKind(const char* key) {
    KErrorException::exceptionWithError(
        ABAddressBookError(ABAddressBookInvalidArgumentError,
                           NSString::stringWithFormat("The value of \"%s\" is not of the kind it must be", key)),
        nullptr)
        .raise();
}

}  // namespace

// Keys go in this order: the identifiers, the composite name and image when present, then kFields
// in table order. For example, a person with only a first name and one phone gives recordID,
// recordType, firstName, kind and phones, plus compositeName if the book makes one.
Ref<NSDictionary> KABPerson::encodeToDictionary() {
    auto dictionary = NSMutableDictionary::dictionary();
    dictionary->setObjectForKey(NSNumber::numberWithInt(recordID()), "recordID");
    dictionary->setObjectForKey(NSNumber::numberWithUnsignedInt(recordType()), "recordType");
    if (Ref<NSString> name = compositeName()) dictionary->setObjectForKey(name, "compositeName");
    if (Ref<NSData> image = newImageData()) dictionary->setObjectForKey(image, "image");
    for (const Field& field : kFields) {
        switch (field.kind) {
            case FieldKind::Text:
            case FieldKind::Date:
                // The copied value is stored unchecked, in whatever class the record returns.
                if (Id value = copyValueForProperty(field.property)) dictionary->setObjectForKey(value, field.key);
                break;
            case FieldKind::List:
                // An empty list is left out, the same as a missing one, so this encoding never
                // writes an empty array.
                if (Ref<KABMultiValue> list = listForProperty(field.property); list && list->count() > 0) {
                    dictionary->setObjectForKey(list->encodeToArray(), field.key);
                }
                break;
            // Kind is written even when the person has none, as 0.
            case FieldKind::Kind: dictionary->setObjectForKey(NSNumber::numberWithInt(kind()), field.key); break;
        }
    }
    return dictionary;
}

// Each value is written into the record as soon as it is read. A raise partway through therefore
// leaves the image and the earlier fields already changed.
void KABPerson::decodeFromDictionary(const Ref<NSDictionary>& dictionary) {
    if (!dictionary) return;
    // A value that is not data casts to nil, and setImageData then raises.
    if (Id image = dictionary->objectForKey("image")) setImageData(as<NSData>(image));
    for (const Field& field : kFields) {
        Id value = dictionary->objectForKey(field.key);
        // A missing key leaves the person's current value alone; it never clears it.
        if (!value || field.setByBook) continue;
        switch (field.kind) {
            case FieldKind::Text:
            // Text and date values are not checked here. If the record refuses a value,
            // setValueForProperty raises KErrorException.
            case FieldKind::Date: setValueForProperty(value, field.property); break;
            case FieldKind::List: {
                auto array = as<NSArray>(value);
                if (!array) raiseWrongKind(field.key);
                // An empty array keeps the existing list rather than clearing it.
                if (array->count() == 0) break;
                // A new list of the property's own type is filled from the array and replaces the
                // whole list.
                auto list = KABMultiValue::multiValueWithPropertyType(typeOfProperty(field.property));
                list->decodeFromArray(array);
                setListForProperty(list, field.property);
                break;
            }
            case FieldKind::Kind:
                // Kind is accepted as a number or as a string. The string "1" gives 1, and a
                // string with no leading number gives 0.
                if (auto number = as<NSNumber>(value)) {
                    setKind(number->intValue());
                } else if (auto text = as<NSString>(value)) {
                    setKind(text->intValue());
                } else {
                    raiseWrongKind(field.key);
                }
                break;
        }
    }
}
