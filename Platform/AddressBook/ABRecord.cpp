// Records, persons and groups of the address book: their properties, labels and names.
#include <unicode/coll.h>
#include <unicode/locid.h>
#include <unicode/uchar.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "Platform/AddressBook/ABAddressBook.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLocale.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(ABRecord)

const Ref<NSString> ABAddressBookErrorDomain = ns("ABAddressBookErrorDomain");
const Ref<NSNumber> kABPersonKindPerson = NSNumber::numberWithInt(0);
const Ref<NSNumber> kABPersonKindOrganization = NSNumber::numberWithInt(1);

// Each built-in label is its word wrapped in markers, so kABWorkLabel holds "_$!<Work>!$_".
// ABAddressBookCopyLocalizedLabel turns these back into display words.
#define AB_LABEL(name, text) const Ref<NSString> name = ns("_$!<" text ">!$_");
AB_LABEL(kABWorkLabel, "Work")
AB_LABEL(kABHomeLabel, "Home")
AB_LABEL(kABOtherLabel, "Other")
AB_LABEL(kABPersonAnniversaryLabel, "Anniversary")
AB_LABEL(kABPersonPhoneMobileLabel, "Mobile")
AB_LABEL(kABPersonPhoneIPhoneLabel, "iPhone")
AB_LABEL(kABPersonPhoneMainLabel, "Main")
AB_LABEL(kABPersonPhoneHomeFAXLabel, "HomeFAX")
AB_LABEL(kABPersonPhoneWorkFAXLabel, "WorkFAX")
AB_LABEL(kABPersonPhonePagerLabel, "Pager")
AB_LABEL(kABPersonHomePageLabel, "HomePage")
AB_LABEL(kABPersonFatherLabel, "Father")
AB_LABEL(kABPersonMotherLabel, "Mother")
AB_LABEL(kABPersonParentLabel, "Parent")
AB_LABEL(kABPersonBrotherLabel, "Brother")
AB_LABEL(kABPersonSisterLabel, "Sister")
AB_LABEL(kABPersonChildLabel, "Child")
AB_LABEL(kABPersonFriendLabel, "Friend")
AB_LABEL(kABPersonSpouseLabel, "Spouse")
AB_LABEL(kABPersonPartnerLabel, "Partner")
AB_LABEL(kABPersonAssistantLabel, "Assistant")
AB_LABEL(kABPersonManagerLabel, "Manager")
#undef AB_LABEL

namespace {

// Each row pairs a property with its record type, its value type and an English display name.
// setByBook marks properties that ABRecordSetValue refuses, here the creation and modification
// dates.
struct PropertyInfo {
    ABPropertyID property;
    ABRecordType recordType;
    ABPropertyType type;
    const char* localizedName;
    bool setByBook;
};

// A property is known only together with its record type, so a person property looked up on a
// group finds nothing. Groups have just the name property.
constexpr PropertyInfo kProperties[] = {
    {kABPersonFirstNameProperty, kABPersonType, kABStringPropertyType, "First", false},
    {kABPersonLastNameProperty, kABPersonType, kABStringPropertyType, "Last", false},
    {kABPersonMiddleNameProperty, kABPersonType, kABStringPropertyType, "Middle", false},
    {kABPersonPrefixProperty, kABPersonType, kABStringPropertyType, "Prefix", false},
    {kABPersonSuffixProperty, kABPersonType, kABStringPropertyType, "Suffix", false},
    {kABPersonNicknameProperty, kABPersonType, kABStringPropertyType, "Nickname", false},
    {kABPersonFirstNamePhoneticProperty, kABPersonType, kABStringPropertyType, "First Phonetic", false},
    {kABPersonLastNamePhoneticProperty, kABPersonType, kABStringPropertyType, "Last Phonetic", false},
    {kABPersonMiddleNamePhoneticProperty, kABPersonType, kABStringPropertyType, "Middle Phonetic", false},
    {kABPersonOrganizationProperty, kABPersonType, kABStringPropertyType, "Company", false},
    {kABPersonJobTitleProperty, kABPersonType, kABStringPropertyType, "Job Title", false},
    {kABPersonDepartmentProperty, kABPersonType, kABStringPropertyType, "Department", false},
    {kABPersonNoteProperty, kABPersonType, kABStringPropertyType, "Notes", false},
    {kABPersonBirthdayProperty, kABPersonType, kABDateTimePropertyType, "Birthday", false},
    {kABPersonCreationDateProperty, kABPersonType, kABDateTimePropertyType, "Creation Date", true},
    {kABPersonModificationDateProperty, kABPersonType, kABDateTimePropertyType, "Modification Date", true},
    {kABPersonKindProperty, kABPersonType, kABIntegerPropertyType, "Kind", false},
    {kABPersonEmailProperty, kABPersonType, kABMultiStringPropertyType, "Email", false},
    {kABPersonPhoneProperty, kABPersonType, kABMultiStringPropertyType, "Phone", false},
    {kABPersonURLProperty, kABPersonType, kABMultiStringPropertyType, "URL", false},
    {kABPersonRelatedNamesProperty, kABPersonType, kABMultiStringPropertyType, "Related Names", false},
    {kABPersonAddressProperty, kABPersonType, kABMultiDictionaryPropertyType, "Address", false},
    {kABPersonInstantMessageProperty, kABPersonType, kABMultiDictionaryPropertyType, "Instant Message", false},
    {kABPersonDateProperty, kABPersonType, kABMultiDateTimePropertyType, "Date", false},
    {kABGroupNameProperty, kABGroupType, kABStringPropertyType, "Name", false},
};

const PropertyInfo* propertyInfo(ABRecordType recordType, ABPropertyID property) {
    for (const PropertyInfo& info : kProperties) {
        if (info.property == property && info.recordType == recordType) return &info;
    }
    return nullptr;
}

bool isPerson(const ABRecordRef& record) { return record && record->recordType() == kABPersonType; }
bool isGroup(const ABRecordRef& record) { return record && record->recordType() == kABGroupType; }

// Expects a non-nil record, which callers check first. Answers nil both for a missing property and
// for one holding something other than a text.
Ref<NSString> textValue(const ABRecordRef& record, ABPropertyID property) {
    auto it = record->contents().values.find(property);
    return it == record->contents().values.end() ? nullptr : as<NSString>(it->second);
}

// A collator of the current locale, or the root locale's when ICU lacks it.
std::unique_ptr<icu::Collator> nameCollator() {
    // The collator is built afresh on each call and owned by the caller. If ICU reports failure or
    // gives no object for the current locale, the status is reset and the root locale is tried;
    // that can still leave nil, which callers check.
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Collator> collator(
        icu::Collator::createInstance(icu::Locale(NSLocale::currentLocale()->localeIdentifier()->UTF8String()), status));
    if (U_FAILURE(status) || !collator) {
        status = U_ZERO_ERROR;
        collator.reset(icu::Collator::createInstance(icu::Locale::getRoot(), status));
    }
    return collator;
}

// A nil text becomes the empty string, so nil names compare and split like empty ones.
icu::UnicodeString unicode(const Ref<NSString>& text) {
    return icu::UnicodeString::fromUTF8(text ? text->utf8() : std::string());
}

}  // namespace

// Only this gives writable contents. It tells the owning book, while the weak link still resolves,
// before returning the reference; a change that bypasses it goes unseen by the book. Reading
// through contents() tells nothing.
ABRecord::Contents& ABRecord::changeContents() {
    if (auto book = book_.lock()) book->recordDidChange(*this);
    return contents_;
}

Ref<NSError> ABAddressBookError(NSInteger code, const Ref<NSString>& description) {
    return NSError::errorWithDomain(ABAddressBookErrorDomain, code, NSError::userInfoWithDescription(description));
}

// Always answers false so callers can return it directly. error may be nil, in which case only
// false comes back.
bool ABAddressBookFail(Ref<NSError>* error, NSInteger code, const std::string& description) {
    if (error) *error = ABAddressBookError(code, NSString::fromUTF8(description));
    return false;
}

// nil fits any known property, since setting nil means removal. A list must be an ABMultiValue of
// exactly the table's type: Email wants 257, so a list of 261 is refused.
bool ABRecordValueFitsProperty(ABRecordType type, ABPropertyID property, const Id& value) {
    const PropertyInfo* info = propertyInfo(type, property);
    if (!info) return false;
    if (!value) return true;
    if (info->type & kABMultiValueMask) {
        auto list = as<ABMultiValue>(value);
        return list && list->propertyType() == info->type;
    }
    return ABValueFitsPropertyType(value, info->type);
}

// Known labels map to lower-case words, such as kABPersonPhoneHomeFAXLabel to "home fax". Matching
// is by string equality, so an equal text built elsewhere also matches. Any other label comes back
// unchanged, and nil stays nil.
Ref<NSString> ABAddressBookCopyLocalizedLabel(const Ref<NSString>& label) {
    static const std::pair<const Ref<NSString>*, const char*> kTexts[] = {
        {&kABWorkLabel, "work"},           {&kABHomeLabel, "home"},
        {&kABOtherLabel, "other"},         {&kABPersonAnniversaryLabel, "anniversary"},
        {&kABPersonPhoneMobileLabel, "mobile"}, {&kABPersonPhoneIPhoneLabel, "iPhone"},
        {&kABPersonPhoneMainLabel, "main"}, {&kABPersonPhoneHomeFAXLabel, "home fax"},
        {&kABPersonPhoneWorkFAXLabel, "work fax"}, {&kABPersonPhonePagerLabel, "pager"},
        {&kABPersonHomePageLabel, "home page"}, {&kABPersonFatherLabel, "father"},
        {&kABPersonMotherLabel, "mother"}, {&kABPersonParentLabel, "parent"},
        {&kABPersonBrotherLabel, "brother"}, {&kABPersonSisterLabel, "sister"},
        {&kABPersonChildLabel, "child"},   {&kABPersonFriendLabel, "friend"},
        {&kABPersonSpouseLabel, "spouse"}, {&kABPersonPartnerLabel, "partner"},
        {&kABPersonAssistantLabel, "assistant"}, {&kABPersonManagerLabel, "manager"},
    };
    if (!label) return nullptr;
    for (const auto& [known, text] : kTexts) {
        if ((*known)->isEqualToString(label)) return ns(text);
    }
    return label;
}

ABRecordID ABRecordGetRecordID(const ABRecordRef& record) { return record ? record->recordID() : kABRecordInvalidID; }

ABRecordType ABRecordGetRecordType(const ABRecordRef& record) { return record ? record->recordType() : kABPersonType; }

// Groups answer their name property. Persons join prefix, first, middle, last and suffix with
// single spaces, skipping missing or empty parts: "Dr.", "Ann" and "Lee" give "Dr. Ann Lee". With
// no name part, a non-empty organization stands in; otherwise nil.
Ref<NSString> ABRecordCopyCompositeName(const ABRecordRef& record) {
    if (!record) return nullptr;
    if (isGroup(record)) return textValue(record, kABGroupNameProperty);
    std::string name;
    for (ABPropertyID part : {kABPersonPrefixProperty, kABPersonFirstNameProperty, kABPersonMiddleNameProperty,
                              kABPersonLastNameProperty, kABPersonSuffixProperty}) {
        Ref<NSString> text = textValue(record, part);
        if (!text || text->utf8().empty()) continue;
        if (!name.empty()) name += ' ';
        name += text->utf8();
    }
    if (!name.empty()) return NSString::fromUTF8(std::move(name));
    Ref<NSString> organization = textValue(record, kABPersonOrganizationProperty);
    return organization && !organization->utf8().empty() ? organization : nullptr;
}

// A list comes back as a new mutable copy, so editing it leaves the record alone until it is set
// again. Other values are returned as stored.
Id ABRecordCopyValue(const ABRecordRef& record, ABPropertyID property) {
    if (!record) return nullptr;
    auto it = record->contents().values.find(property);
    if (it == record->contents().values.end()) return nullptr;
    if (auto list = as<ABMultiValue>(it->second)) return ABMultiValueCreateMutableCopy(list);
    return it->second;
}

// Checks run in order: a record, then a known property not set by the book, then a fitting value.
// changeContents comes only after all pass, so a refused call tells the book nothing; clearing an
// already absent property still tells it.
bool ABRecordSetValue(const ABRecordRef& record, ABPropertyID property, const Id& value, Ref<NSError>* error) {
    if (!record) return ABAddressBookFail(error, ABAddressBookInvalidArgumentError, "No record");
    const PropertyInfo* info = propertyInfo(record->recordType(), property);
    if (!info || info->setByBook) {
        return ABAddressBookFail(error, ABAddressBookInvalidArgumentError, "The record has no such property to set");
    }
    if (!ABRecordValueFitsProperty(record->recordType(), property, value)) {
        return ABAddressBookFail(error, ABAddressBookInvalidArgumentError, "The value does not fit the property");
    }
    auto& values = record->changeContents().values;
    if (!value) {
        values.erase(property);
    } else if (auto list = as<ABMultiValue>(value)) {
        // Stores copies, so later changes to the caller's list or value do not reach the record.
        values[property] = ABMultiValueCreateMutableCopy(list);
    } else {
        values[property] = value->copy();
    }
    return true;
}

// Uses the same checks as setting, so a property set by the book cannot be removed either.
bool ABRecordRemoveValue(const ABRecordRef& record, ABPropertyID property, Ref<NSError>* error) {
    return ABRecordSetValue(record, property, nullptr, error);
}

// A new person has no book; ABGroupAddMember can give it the group's book.
ABRecordRef ABPersonCreate() {
    auto person = make<ABRecord>();
    person->type_ = kABPersonType;
    return person;
}

bool ABPersonHasImageData(const ABRecordRef& person) { return isPerson(person) && person->contents().imageData; }

Ref<NSData> ABPersonCopyImageData(const ABRecordRef& person) {
    return isPerson(person) ? person->contents().imageData : nullptr;
}

// nil is refused rather than treated as clearing; ABPersonRemoveImageData clears.
bool ABPersonSetImageData(const ABRecordRef& person, const Ref<NSData>& imageData, Ref<NSError>* error) {
    if (!isPerson(person)) return ABAddressBookFail(error, ABAddressBookInvalidArgumentError, "Not a person");
    if (!imageData) return ABAddressBookFail(error, ABAddressBookInvalidArgumentError, "No image data");
    person->changeContents().imageData = as<NSData>(imageData->copy());
    return true;
}

bool ABPersonRemoveImageData(const ABRecordRef& person, Ref<NSError>* error) {
    if (!isPerson(person)) return ABAddressBookFail(error, ABAddressBookInvalidArgumentError, "Not a person");
    // changeContents runs only when an image exists, so removing nothing does not tell the book,
    // yet the call still succeeds.
    if (person->contents().imageData) person->changeContents().imageData = nullptr;
    return true;
}

// Compares the chosen name, then the other name, then the composite names, stopping at the first
// step the collator ranks unequal. Sorting by last name, Ann Lee and Bo Lee tie on "Lee", then
// "Ann" sorts first. A step whose comparison fails is passed over, and nil persons or no collator
// give NSOrderedSame.
NSComparisonResult ABPersonComparePeopleByName(const ABRecordRef& person1, const ABRecordRef& person2,
                                               ABPersonSortOrdering ordering) {
    std::unique_ptr<icu::Collator> collator = nameCollator();
    if (!collator || !person1 || !person2) return NSOrderedSame;
    ABPropertyID first = ordering == kABPersonSortByLastName ? kABPersonLastNameProperty : kABPersonFirstNameProperty;
    ABPropertyID second = ordering == kABPersonSortByLastName ? kABPersonFirstNameProperty : kABPersonLastNameProperty;
    // The flag selects the composite name instead of a property; the third pair's property goes
    // unused.
    for (auto key : {std::pair{first, false}, std::pair{second, false}, std::pair{kABPropertyInvalidID, true}}) {
        Ref<NSString> a = key.second ? ABRecordCopyCompositeName(person1) : textValue(person1, key.first);
        Ref<NSString> b = key.second ? ABRecordCopyCompositeName(person2) : textValue(person2, key.first);
        UErrorCode status = U_ZERO_ERROR;
        UCollationResult result = collator->compare(unicode(a), unicode(b), status);
        if (U_SUCCESS(status) && result != UCOL_EQUAL) return result == UCOL_LESS ? NSOrderedAscending : NSOrderedDescending;
    }
    return NSOrderedSame;
}

// Only person rows are searched, so the group name property yields kABInvalidPropertyType here.
ABPropertyType ABPersonGetTypeOfProperty(ABPropertyID property) {
    const PropertyInfo* info = propertyInfo(kABPersonType, property);
    return info ? info->type : kABInvalidPropertyType;
}

Ref<NSString> ABPersonCopyLocalizedPropertyName(ABPropertyID property) {
    const PropertyInfo* info = propertyInfo(kABPersonType, property);
    return info ? ns(info->localizedName) : nullptr;
}

ABRecordRef ABGroupCreate() {
    auto group = make<ABRecord>();
    group->type_ = kABGroupType;
    return group;
}

// A group with no members yields nil, not an empty array. Members come in the order they joined.
Ref<NSArray> ABGroupCopyArrayOfAllMembers(const ABRecordRef& group) {
    if (!isGroup(group) || group->contents().members.empty()) return nullptr;
    auto members = NSMutableArray::array();
    for (const ABRecordRef& member : group->contents().members) members->addObject(member);
    return members;
}

// A person in another book is refused with ABAddressBookWrongBookError. So is a person with a book
// when the group has none, since nil differs from that book. Adding a current member succeeds
// without change. A person with no book is first adopted into the group's book; if that fails, the
// group stays unchanged and the adopter's error is kept.
bool ABGroupAddMember(const ABRecordRef& group, const ABRecordRef& person, Ref<NSError>* error) {
    if (!isGroup(group) || !isPerson(person)) return ABAddressBookFail(error, ABAddressBookInvalidArgumentError, "Not a group and a person");
    Ref<ABAddressBook> book = group->addressBook();
    Ref<ABAddressBook> personBook = person->addressBook();
    if (personBook && personBook != book) {
        return ABAddressBookFail(error, ABAddressBookWrongBookError, "The person belongs to another address book");
    }
    const auto& members = group->contents().members;
    if (std::find(members.begin(), members.end(), person) != members.end()) return true;
    if (book && !personBook && !book->adoptRecord(person, error)) return false;
    group->changeContents().members.push_back(person);
    return true;
}

// Unlike adding twice, removing a non-member is an error.
bool ABGroupRemoveMember(const ABRecordRef& group, const ABRecordRef& person, Ref<NSError>* error) {
    if (!isGroup(group) || !isPerson(person)) return ABAddressBookFail(error, ABAddressBookInvalidArgumentError, "Not a group and a person");
    const auto& members = group->contents().members;
    auto it = std::find(members.begin(), members.end(), person);
    if (it == members.end()) return ABAddressBookFail(error, ABAddressBookInvalidArgumentError, "The person is not a member");
    auto& changed = group->changeContents().members;
    // The offset comes from the read-only lookup and is applied to the writable vector. This way
    // the book is told only once the person is known to be a member.
    changed.erase(changed.begin() + (it - members.begin()));
    return true;
}

namespace {

// The words of a text, split at white space.
std::vector<icu::UnicodeString> words(const Ref<NSString>& text) {
    // Splits at Unicode white space, stepping by code points so a surrogate pair stays whole. "
    // Ann  Lee " gives "Ann" and "Lee"; nil or blank text gives none.
    std::vector<icu::UnicodeString> found;
    icu::UnicodeString all = unicode(text);
    int32_t start = -1;
    // The loop also visits i == length, so a word that reaches the end is closed.
    for (int32_t i = 0; i <= all.length(); i = all.moveIndex32(i, 1)) {
        bool space = i == all.length() || u_isUWhiteSpace(all.char32At(i));
        if (!space && start < 0) start = i;
        if (space && start >= 0) {
            found.push_back(icu::UnicodeString(all, start, i - start));
            start = -1;
        }
        // moveIndex32 cannot step past the end, so without this break i would stay at length
        // forever.
        if (i == all.length()) break;
    }
    return found;
}

}  // namespace

// A person matches when each query word starts some word among their name parts, nickname and
// organization, in any order: "le an" finds first name Ann, last name Lee. A blank query, a nil
// book or no collator gives an empty array, not nil.
Ref<NSArray> ABAddressBookCopyPeopleWithName(const ABAddressBookRef& addressBook, const Ref<NSString>& name) {
    auto people = NSMutableArray::array();
    std::vector<icu::UnicodeString> wanted = words(name);
    std::unique_ptr<icu::Collator> collator = nameCollator();
    if (!addressBook || wanted.empty() || !collator) return people;
    // Primary strength ignores case and accent differences, so "lee" compares equal to "Lée".
    collator->setStrength(icu::Collator::PRIMARY);
    for (const ABRecordRef& person : addressBook->recordsOfType(kABPersonType)) {
        std::vector<icu::UnicodeString> own;
        for (ABPropertyID part : {kABPersonFirstNameProperty, kABPersonMiddleNameProperty, kABPersonLastNameProperty,
                                  kABPersonPrefixProperty, kABPersonSuffixProperty, kABPersonNicknameProperty,
                                  kABPersonOrganizationProperty}) {
            for (auto& word : words(textValue(person, part))) own.push_back(std::move(word));
        }
        bool all = std::all_of(wanted.begin(), wanted.end(), [&](const icu::UnicodeString& query) {
            int32_t length = query.countChar32();
            return std::any_of(own.begin(), own.end(), [&](const icu::UnicodeString& word) {
                // Cuts the word to the query's length in code points. moveIndex32 stops at the
                // word's end, so a word shorter than the query is compared whole against it.
                icu::UnicodeString start(word, 0, word.moveIndex32(0, length));
                UErrorCode status = U_ZERO_ERROR;
                return collator->compare(start, query, status) == UCOL_EQUAL && U_SUCCESS(status);
            });
        });
        if (all) people->addObject(person);
    }
    return people;
}
