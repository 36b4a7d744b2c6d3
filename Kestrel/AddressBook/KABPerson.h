#pragma once
// A person of the address book: names and organisation, dates, kind, labelled lists (emails, addresses,
// dates, phones, instant messages, URLs, related names), an image kept as JPEG data, and shortcuts to the
// first list value with a given label.
//
// Dictionary form (encodeToDictionary), keys in this order, each only when it has a value unless noted:
// "recordID" and "recordType" (always), "compositeName", "image" (the image data), the twelve name and
// organisation texts, "emails", "birthday", "note", "creationDate", "modificationDate", "addresses",
// "dates", "kind" (always), "phones", "instantMessages", "URLs", "relatedNames"; lists only when they
// have an entry, in their array form. decodeFromDictionary reads the same keys less the identifiers, the
// composite name and the two dates the book sets; a list whose array is empty is left as it is. A value
// of the wrong kind raises KErrorException.

#include "Kestrel/AddressBook/KABRecord.h"
#include "Platform/UIKit/UIKitFwd.h"

class KABMultiValue;

// Texts: getter, setter, property, dictionary key.
#define KAB_PERSON_TEXTS(X)                                                                   \
    X(firstName, setFirstName, kABPersonFirstNameProperty)                                    \
    X(lastName, setLastName, kABPersonLastNameProperty)                                       \
    X(middleName, setMiddleName, kABPersonMiddleNameProperty)                                 \
    X(prefix, setPrefix, kABPersonPrefixProperty)                                             \
    X(suffix, setSuffix, kABPersonSuffixProperty)                                             \
    X(nickname, setNickname, kABPersonNicknameProperty)                                       \
    X(firstNamePhonetic, setFirstNamePhonetic, kABPersonFirstNamePhoneticProperty)            \
    X(lastNamePhonetic, setLastNamePhonetic, kABPersonLastNamePhoneticProperty)               \
    X(middleNamePhonetic, setMiddleNamePhonetic, kABPersonMiddleNamePhoneticProperty)         \
    X(organization, setOrganization, kABPersonOrganizationProperty)                           \
    X(jobTitle, setJobTitle, kABPersonJobTitleProperty)                                       \
    X(department, setDepartment, kABPersonDepartmentProperty)                                 \
    X(note, setNote, kABPersonNoteProperty)

// Lists: getter, setter, property.
#define KAB_PERSON_LISTS(X)                                             \
    X(emails, setEmails, kABPersonEmailProperty)                        \
    X(addresses, setAddresses, kABPersonAddressProperty)                \
    X(dates, setDates, kABPersonDateProperty)                           \
    X(phones, setPhones, kABPersonPhoneProperty)                        \
    X(instantMessages, setInstantMessages, kABPersonInstantMessageProperty) \
    X(URLs, setURLs, kABPersonURLProperty)                              \
    X(relatedNames, setRelatedNames, kABPersonRelatedNamesProperty)

// Shortcuts: name, value class, list getter, label.
#define KAB_PERSON_SHORTCUTS(X)                                                    \
    X(emailWithWorkLabel, NSString, emails, kABWorkLabel)                          \
    X(emailWithHomeLabel, NSString, emails, kABHomeLabel)                          \
    X(emailWithOtherLabel, NSString, emails, kABOtherLabel)                        \
    X(addressWithWorkLabel, NSDictionary, addresses, kABWorkLabel)                 \
    X(addressWithHomeLabel, NSDictionary, addresses, kABHomeLabel)                 \
    X(addressWithOtherLabel, NSDictionary, addresses, kABOtherLabel)               \
    X(dateWithAnniversaryLabel, NSDate, dates, kABPersonAnniversaryLabel)          \
    X(phoneWithWorkLabel, NSString, phones, kABWorkLabel)                          \
    X(phoneWithHomeLabel, NSString, phones, kABHomeLabel)                          \
    X(phoneWithOtherLabel, NSString, phones, kABOtherLabel)                        \
    X(phoneWithMobileLabel, NSString, phones, kABPersonPhoneMobileLabel)           \
    X(phoneWithIPhoneLabel, NSString, phones, kABPersonPhoneIPhoneLabel)           \
    X(phoneWithMainLabel, NSString, phones, kABPersonPhoneMainLabel)               \
    X(phoneWithHomeFAXLabel, NSString, phones, kABPersonPhoneHomeFAXLabel)         \
    X(phoneWithWorkFAXLabel, NSString, phones, kABPersonPhoneWorkFAXLabel)         \
    X(phoneWithPagerLabel, NSString, phones, kABPersonPhonePagerLabel)             \
    X(instantMessageWithWorkLabel, NSDictionary, instantMessages, kABWorkLabel)    \
    X(instantMessageWithHomeLabel, NSDictionary, instantMessages, kABHomeLabel)    \
    X(instantMessageWithOtherLabel, NSDictionary, instantMessages, kABOtherLabel)  \
    X(URLWithWorkLabel, NSString, URLs, kABWorkLabel)                              \
    X(URLWithHomeLabel, NSString, URLs, kABHomeLabel)                              \
    X(URLWithOtherLabel, NSString, URLs, kABOtherLabel)                            \
    X(URLWithHomePageLabel, NSString, URLs, kABPersonHomePageLabel)                \
    X(relatedNameWithFatherLabel, NSString, relatedNames, kABPersonFatherLabel)    \
    X(relatedNameWithMotherLabel, NSString, relatedNames, kABPersonMotherLabel)    \
    X(relatedNameWithParentLabel, NSString, relatedNames, kABPersonParentLabel)    \
    X(relatedNameWithBrotherLabel, NSString, relatedNames, kABPersonBrotherLabel)  \
    X(relatedNameWithSisterLabel, NSString, relatedNames, kABPersonSisterLabel)    \
    X(relatedNameWithChildLabel, NSString, relatedNames, kABPersonChildLabel)      \
    X(relatedNameWithFriendLabel, NSString, relatedNames, kABPersonFriendLabel)    \
    X(relatedNameWithSpouseLabel, NSString, relatedNames, kABPersonSpouseLabel)    \
    X(relatedNameWithPartnerLabel, NSString, relatedNames, kABPersonPartnerLabel)  \
    X(relatedNameWithAssistantLabel, NSString, relatedNames, kABPersonAssistantLabel) \
    X(relatedNameWithManagerLabel, NSString, relatedNames, kABPersonManagerLabel)

class KABPerson : public KABRecord {
    K_CLASS(KABPerson, KABRecord)

    // A new, empty person.
    static Ref<KABPerson> person();
    // Raises KInvalidArgumentException for "personRef" when the record is not a person.
    static Ref<KABPerson> personWithPersonRef(const ABRecordRef& personRef);
    virtual void init();
    virtual void initWithPersonRef(const ABRecordRef& personRef);

    bool hasImage() const { return ABPersonHasImageData(recordRef()); }
    // nil when the person has no image or its data is no image. A picture of more than
    // kCGImageOutsidePictureMaximumPixels is shrunk to them, its proportions kept, as it is decoded.
    Ref<UIImage> image() const;
    // Stores the image as JPEG data of quality 0.9; nil removes it. Raises KErrorException on failure.
    void setImage(const Ref<UIImage>& image);
    // The image data; nil when there is none.
    Ref<NSData> newImageData() const { return ABPersonCopyImageData(recordRef()); }
    // Raises KErrorException on failure (nil data among them).
    void setImageData(const Ref<NSData>& imageData);

#define KAB_DECLARE_TEXT(getter, setter, property) \
    Ref<NSString> getter() const;                  \
    void setter(const Ref<NSString>& value);
    KAB_PERSON_TEXTS(KAB_DECLARE_TEXT)
#undef KAB_DECLARE_TEXT

    Ref<NSDate> birthday() const;
    void setBirthday(const Ref<NSDate>& birthday);
    Ref<NSDate> creationDate() const;
    Ref<NSDate> modificationDate() const;
    int kind() const;
    void setKind(int kind);
    bool kindIsPerson() const;
    bool kindIsOrganization() const;

    // nil when the person has no value for the list's property.
#define KAB_DECLARE_LIST(getter, setter, property) \
    Ref<KABMultiValue> getter() const;             \
    void setter(const Ref<KABMultiValue>& value);
    KAB_PERSON_LISTS(KAB_DECLARE_LIST)
#undef KAB_DECLARE_LIST

    // The first value of the list with the label; nil when there is none.
#define KAB_DECLARE_SHORTCUT(name, Class, list, label) Ref<Class> name() const;
    KAB_PERSON_SHORTCUTS(KAB_DECLARE_SHORTCUT)
#undef KAB_DECLARE_SHORTCUT

    NSComparisonResult compareByNameWithPersonUsingSortOrdering(const Ref<KABPerson>& person,
                                                                ABPersonSortOrdering ordering) const;
    const ABRecordRef& personRef() const { return recordRef(); }

    Ref<NSDictionary> encodeToDictionary() override;
    void decodeFromDictionary(const Ref<NSDictionary>& dictionary) override;

    static ABPropertyType typeOfProperty(ABPropertyID property) { return ABPersonGetTypeOfProperty(property); }
    static Ref<NSString> localizedNameForProperty(ABPropertyID property) {
        return ABPersonCopyLocalizedPropertyName(property);
    }

protected:
    KABPerson() = default;

private:
    Ref<KABMultiValue> listForProperty(ABPropertyID property) const;
    void setListForProperty(const Ref<KABMultiValue>& list, ABPropertyID property);
};
