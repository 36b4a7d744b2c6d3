#pragma once
// The address book: persons and groups (records with integer identifiers), their typed properties and
// labelled lists of values, person images and group members, kept in an SQLite database in the
// application's Library ("Library/AddressBook/AddressBook.sqlitedb"). Every book object holds its own
// working copy: changes stay unsaved until ABAddressBookSave writes them in one transaction, and
// ABAddressBookRevert drops them and reads the database again. A record gets its identifier when it is
// first saved (kABRecordInvalidID before). When a book saves, the other book objects on the same database
// hear it through their external-change callbacks, on the main run loop. A database that cannot be read
// is moved aside, with a log line, and the book starts empty. Names are compared with an ICU collator
// of the current locale.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "Platform/AddressBook/ABMultiValue.h"
#include "Platform/Foundation/NSObject.h"

using ABRecordID = int32_t;
inline constexpr ABRecordID kABRecordInvalidID = -1;
using ABRecordType = uint32_t;
inline constexpr ABRecordType kABPersonType = 0;
inline constexpr ABRecordType kABGroupType = 1;
using ABPropertyID = int32_t;
inline constexpr ABPropertyID kABPropertyInvalidID = -1;

// Person properties (texts unless noted).
inline constexpr ABPropertyID kABPersonFirstNameProperty = 0;
inline constexpr ABPropertyID kABPersonLastNameProperty = 1;
inline constexpr ABPropertyID kABPersonMiddleNameProperty = 2;
inline constexpr ABPropertyID kABPersonPrefixProperty = 3;
inline constexpr ABPropertyID kABPersonSuffixProperty = 4;
inline constexpr ABPropertyID kABPersonNicknameProperty = 5;
inline constexpr ABPropertyID kABPersonFirstNamePhoneticProperty = 6;
inline constexpr ABPropertyID kABPersonLastNamePhoneticProperty = 7;
inline constexpr ABPropertyID kABPersonMiddleNamePhoneticProperty = 8;
inline constexpr ABPropertyID kABPersonOrganizationProperty = 9;
inline constexpr ABPropertyID kABPersonJobTitleProperty = 10;
inline constexpr ABPropertyID kABPersonDepartmentProperty = 11;
inline constexpr ABPropertyID kABPersonNoteProperty = 12;
inline constexpr ABPropertyID kABPersonBirthdayProperty = 13;          // date
inline constexpr ABPropertyID kABPersonCreationDateProperty = 14;      // date, set by the book
inline constexpr ABPropertyID kABPersonModificationDateProperty = 15;  // date, set by the book
inline constexpr ABPropertyID kABPersonKindProperty = 16;              // integer
inline constexpr ABPropertyID kABPersonEmailProperty = 17;             // multi-string
inline constexpr ABPropertyID kABPersonPhoneProperty = 18;             // multi-string
inline constexpr ABPropertyID kABPersonURLProperty = 19;               // multi-string
inline constexpr ABPropertyID kABPersonRelatedNamesProperty = 20;      // multi-string
inline constexpr ABPropertyID kABPersonAddressProperty = 21;           // multi-dictionary
inline constexpr ABPropertyID kABPersonInstantMessageProperty = 22;    // multi-dictionary
inline constexpr ABPropertyID kABPersonDateProperty = 23;              // multi-date
// Group property.
inline constexpr ABPropertyID kABGroupNameProperty = 24;

// Values of kABPersonKindProperty.
extern const Ref<NSNumber> kABPersonKindPerson;
extern const Ref<NSNumber> kABPersonKindOrganization;

// Labels of list entries.
extern const Ref<NSString> kABWorkLabel;
extern const Ref<NSString> kABHomeLabel;
extern const Ref<NSString> kABOtherLabel;
extern const Ref<NSString> kABPersonAnniversaryLabel;
extern const Ref<NSString> kABPersonPhoneMobileLabel;
extern const Ref<NSString> kABPersonPhoneIPhoneLabel;
extern const Ref<NSString> kABPersonPhoneMainLabel;
extern const Ref<NSString> kABPersonPhoneHomeFAXLabel;
extern const Ref<NSString> kABPersonPhoneWorkFAXLabel;
extern const Ref<NSString> kABPersonPhonePagerLabel;
extern const Ref<NSString> kABPersonHomePageLabel;
extern const Ref<NSString> kABPersonFatherLabel;
extern const Ref<NSString> kABPersonMotherLabel;
extern const Ref<NSString> kABPersonParentLabel;
extern const Ref<NSString> kABPersonBrotherLabel;
extern const Ref<NSString> kABPersonSisterLabel;
extern const Ref<NSString> kABPersonChildLabel;
extern const Ref<NSString> kABPersonFriendLabel;
extern const Ref<NSString> kABPersonSpouseLabel;
extern const Ref<NSString> kABPersonPartnerLabel;
extern const Ref<NSString> kABPersonAssistantLabel;
extern const Ref<NSString> kABPersonManagerLabel;

using ABPersonSortOrdering = uint32_t;
inline constexpr ABPersonSortOrdering kABPersonSortByFirstName = 0;
inline constexpr ABPersonSortOrdering kABPersonSortByLastName = 1;

// The errors of the functions below.
extern const Ref<NSString> ABAddressBookErrorDomain;
enum : NSInteger {
    ABAddressBookInvalidArgumentError = 1,  // a property, value or record of the wrong kind
    ABAddressBookWrongBookError = 2,        // a record of another book, or of none where one is needed
    ABAddressBookStoreError = 3,            // the database refused (its message in the description)
};

class ABAddressBook;

class ABRecord : public NSObject {
    K_CLASS(ABRecord, NSObject)

    ABRecordType recordType() const { return type_; }
    ABRecordID recordID() const { return recordID_; }
    // The book that the record was added to; nil while it belongs to none.
    Ref<ABAddressBook> addressBook() const { return book_.lock(); }

    // The record's contents, for the book and the functions below.
    struct Contents {
        std::map<ABPropertyID, Id> values;
        Ref<NSData> imageData;
        std::vector<Ref<ABRecord>> members;  // of a group, in the order they were added
    };
    const Contents& contents() const { return contents_; }
    // Changes the contents and tells the record's book.
    Contents& changeContents();

protected:
    ABRecord() = default;

private:
    friend class ABAddressBook;
    friend Ref<ABRecord> ABPersonCreate();
    friend Ref<ABRecord> ABGroupCreate();
    ABRecordType type_ = kABPersonType;
    ABRecordID recordID_ = kABRecordInvalidID;
    Weak<ABAddressBook> book_;
    Contents contents_;
};

using ABRecordRef = Ref<ABRecord>;
using ABAddressBookRef = Ref<ABAddressBook>;

// Told on the main run loop when another book object saved the database; info is nil.
using ABExternalChangeCallback = void (*)(const ABAddressBookRef& addressBook, const Ref<NSDictionary>& info,
                                          void* context);

class ABAddressBook : public NSObject {
    K_CLASS(ABAddressBook, NSObject)
    ~ABAddressBook() override;

    // For the functions below.
    void recordDidChange(ABRecord& record);
    bool adoptRecord(const ABRecordRef& record, Ref<NSError>* error);
    bool dropRecord(const ABRecordRef& record, Ref<NSError>* error);
    bool save(Ref<NSError>* error);
    void revert();
    bool hasUnsavedChanges() const { return !added_.empty() || !removed_.empty() || !changed_.empty(); }
    // Persons or groups: saved ones by identifier, then those added since, in the order they were added.
    std::vector<ABRecordRef> recordsOfType(ABRecordType type) const;
    ABRecordRef recordWithID(ABRecordID recordID, ABRecordType type) const;
    void registerCallback(ABExternalChangeCallback callback, void* context);
    void unregisterCallback(ABExternalChangeCallback callback, void* context);
    void externalChange();
    const std::string& path() const { return path_; }

    void initWithPath(const std::string& path);

protected:
    ABAddressBook() = default;

private:
    struct Callback {
        ABExternalChangeCallback function;
        void* context;
    };
    // Reads the database into the working copy (the book's database file).
    void load();
    // Schedules the external-change callbacks of the other book objects on this database.
    void tellOtherBooks();
    std::string path_;
    std::map<ABRecordID, ABRecordRef> saved_;  // by identifier, as the book last read or wrote them
    std::vector<ABRecordRef> added_;           // not yet saved
    std::vector<ABRecordRef> removed_;         // saved ones removed since
    std::vector<ABRecordRef> changed_;         // saved ones changed since
    std::vector<Callback> callbacks_;
};

// The book over the database in the application's Library.
ABAddressBookRef ABAddressBookCreate();
bool ABAddressBookSave(const ABAddressBookRef& addressBook, Ref<NSError>* error);
bool ABAddressBookHasUnsavedChanges(const ABAddressBookRef& addressBook);
void ABAddressBookRevert(const ABAddressBookRef& addressBook);
// Adding a group adds its members that belong to no book. A record of another book is refused.
bool ABAddressBookAddRecord(const ABAddressBookRef& addressBook, const ABRecordRef& record, Ref<NSError>* error);
// Removing a person takes it out of the book's groups too. A record of another book, or of none, is refused.
bool ABAddressBookRemoveRecord(const ABAddressBookRef& addressBook, const ABRecordRef& record, Ref<NSError>* error);
NSInteger ABAddressBookGetPersonCount(const ABAddressBookRef& addressBook);
ABRecordRef ABAddressBookGetPersonWithRecordID(const ABAddressBookRef& addressBook, ABRecordID recordID);
Ref<NSArray> ABAddressBookCopyArrayOfAllPeople(const ABAddressBookRef& addressBook);
// The persons of whom each word of the name begins a word of their names (first, middle, last, prefix,
// suffix, nickname, organisation), compared without regard to case or accents.
Ref<NSArray> ABAddressBookCopyPeopleWithName(const ABAddressBookRef& addressBook, const Ref<NSString>& name);
NSInteger ABAddressBookGetGroupCount(const ABAddressBookRef& addressBook);
ABRecordRef ABAddressBookGetGroupWithRecordID(const ABAddressBookRef& addressBook, ABRecordID recordID);
Ref<NSArray> ABAddressBookCopyArrayOfAllGroups(const ABAddressBookRef& addressBook);
void ABAddressBookRegisterExternalChangeCallback(const ABAddressBookRef& addressBook, ABExternalChangeCallback callback,
                                                 void* context);
void ABAddressBookUnregisterExternalChangeCallback(const ABAddressBookRef& addressBook,
                                                   ABExternalChangeCallback callback, void* context);
// The English text of a label ("work" for kABWorkLabel); any other label as it is.
Ref<NSString> ABAddressBookCopyLocalizedLabel(const Ref<NSString>& label);

ABRecordID ABRecordGetRecordID(const ABRecordRef& record);
ABRecordType ABRecordGetRecordType(const ABRecordRef& record);
// A person's prefix, first, middle and last names and suffix, else the organisation; a group's name; nil
// when there is none.
Ref<NSString> ABRecordCopyCompositeName(const ABRecordRef& record);
// The value (a copy of a list), nil when the record has none.
Id ABRecordCopyValue(const ABRecordRef& record, ABPropertyID property);
// Refuses a property that the record's kind lacks or that the book sets, and a value whose kind does not
// fit the property; a nil value removes the property's value.
bool ABRecordSetValue(const ABRecordRef& record, ABPropertyID property, const Id& value, Ref<NSError>* error);
bool ABRecordRemoveValue(const ABRecordRef& record, ABPropertyID property, Ref<NSError>* error);

ABRecordRef ABPersonCreate();
bool ABPersonHasImageData(const ABRecordRef& person);
Ref<NSData> ABPersonCopyImageData(const ABRecordRef& person);
bool ABPersonSetImageData(const ABRecordRef& person, const Ref<NSData>& imageData, Ref<NSError>* error);
bool ABPersonRemoveImageData(const ABRecordRef& person, Ref<NSError>* error);
// Orders by first then last name, or last then first, then by composite name.
NSComparisonResult ABPersonComparePeopleByName(const ABRecordRef& person1, const ABRecordRef& person2,
                                               ABPersonSortOrdering ordering);
// kABInvalidPropertyType for a property that persons lack.
ABPropertyType ABPersonGetTypeOfProperty(ABPropertyID property);
// The English name of a person property ("First"); nil for one that persons lack.
Ref<NSString> ABPersonCopyLocalizedPropertyName(ABPropertyID property);

ABRecordRef ABGroupCreate();
// nil when the group has no members.
Ref<NSArray> ABGroupCopyArrayOfAllMembers(const ABRecordRef& group);
// A person of no book joins the group's book with it (or its book, once the group is added to one).
bool ABGroupAddMember(const ABRecordRef& group, const ABRecordRef& person, Ref<NSError>* error);
bool ABGroupRemoveMember(const ABRecordRef& group, const ABRecordRef& person, Ref<NSError>* error);

// The error of the domain above with the code and description.
Ref<NSError> ABAddressBookError(NSInteger code, const Ref<NSString>& description);
// Sets *error, when one is asked for, to that error, and answers NO: the failure road of the functions
// that report through an error argument.
bool ABAddressBookFail(Ref<NSError>* error, NSInteger code, const std::string& description);
// Whether a value fits the person or group property (nil always fits).
bool ABRecordValueFitsProperty(ABRecordType type, ABPropertyID property, const Id& value);
