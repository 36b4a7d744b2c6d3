/*
 * Wraps the platform address book with a memo cache of its queries and turns the platform's
 * external-change callback into a notification. Both creation paths make the cache and register
 * the callback, and addressBookRef() opens the platform book lazily. Each memoised query goes
 * through memo() under a string key that the mutators later drop: save and revert clear the whole
 * cache, while addRecord and removeRecord drop only the keys of the record's kind. registered_
 * pairs each registration with at most one deregistration, the last of which happens in the
 * destructor.
 */
#include "Kestrel/AddressBook/KABAddressBook.h"

#include "Kestrel/AddressBook/KABGroup.h"
#include "Kestrel/AddressBook/KABPerson.h"
#include "Kestrel/AddressBook/KABRecords.h"
#include "Kestrel/Misc/KCache.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"

const Ref<NSString> KABAddressBookExternalChangeNotification = ns("KABAddressBookExternalChangeNotification");

K_DEFINE_CLASS(KABAddressBook)

namespace {

// Passes the platform callback on to the book; the context is the book pointer given at
// registration, so the book must deregister before it is destroyed.
void externalChangeCallback(const ABAddressBookRef&, const Ref<NSDictionary>& info, void* context) {
    static_cast<KABAddressBook*>(context)->externalChange(info);
}

// Turns a false result from a platform call into a KErrorException carrying the error that call
// filled in; a true result does nothing.
void raiseUnless(bool succeeded, const Ref<NSError>& error) {
    if (!succeeded) KErrorException::throwExceptionWithError(error, nullptr, false);
}

}  // namespace

Ref<KABAddressBook> KABAddressBook::addressBook() {
    auto book = make<KABAddressBook>();
    book->init();
    return book;
}

Ref<KABAddressBook> KABAddressBook::addressBookWithAddressBookRef(const ABAddressBookRef& addressBookRef) {
    auto book = make<KABAddressBook>();
    book->initWithAddressBookRef(addressBookRef);
    return book;
}

void KABAddressBook::makeCache() {
    cache_ = KCache::cache();
    cache_->setName(NSString::stringWithFormat("%@Cache", className()));
}

void KABAddressBook::init() {
    makeCache();
    registerForExternalChangeCallback();
}

void KABAddressBook::initWithAddressBookRef(const ABAddressBookRef& addressBookRef) {
    // The cache is made here only when init() has not already made one, so calling both does not
    // replace it.
    if (!cache_) makeCache();
    // Must come before the assignment, because deregistration reads addressBookRef_; done
    // afterwards, it would unregister from the new book and leave the old book's callback pointing
    // at this object.
    deregisterForExternalChangeCallback();
    addressBookRef_ = addressBookRef;
    // registered_ was just cleared above, so this registration on the new book is not skipped.
    registerForExternalChangeCallback();
}

// Without this, the platform could call externalChangeCallback with a pointer to a destroyed book.
KABAddressBook::~KABAddressBook() { deregisterForExternalChangeCallback(); }

const ABAddressBookRef& KABAddressBook::addressBookRef() {
    // Opens the book on first use; registerForExternalChangeCallback calls this, so init() opens
    // the book at once.
    if (!addressBookRef_) addressBookRef_ = ABAddressBookCreate();
    return addressBookRef_;
}

void KABAddressBook::registerForExternalChangeCallback() {
    if (registered_) return;
    // Registering goes through addressBookRef(), so addressBookRef_ is always set while
    // registered_ is true, and deregistration can read the field directly.
    ABAddressBookRegisterExternalChangeCallback(addressBookRef(), externalChangeCallback, this);
    registered_ = true;
}

void KABAddressBook::deregisterForExternalChangeCallback() {
    if (!registered_) return;
    ABAddressBookUnregisterExternalChangeCallback(addressBookRef_, externalChangeCallback, this);
    registered_ = false;
}

void KABAddressBook::externalChange(const Ref<NSDictionary>& info) {
    const auto& center = existingNotificationCenter();
    // When there is no centre yet, the change goes unnotified.
    if (!center) return;
    // The change info is placed under "info"; when there is none, an empty dictionary is passed
    // rather than nil.
    center->postNotificationName(KABAddressBookExternalChangeNotification, self(),
                                 info ? NSDictionary::dictionaryWithObjectForKey(info, ns("info")) : NSDictionary::dictionary());
}

Id KABAddressBook::memo(const Ref<NSString>& key, const std::function<Id()>& query) {
    // A cached answer wins; a nil answer is not stored, so a query that found nothing runs again
    // on the next call.
    if (Id known = cache_->objectForKey(key)) return known;
    Id answer = query();
    if (answer) cache_->setObjectForKey(answer, key);
    return answer;
}

int KABAddressBook::countOf(const char* key, NSInteger (*count)(const ABAddressBookRef&)) {
    // Counts are kept boxed as NSNumber, for example 12 people stored under "personCount"; a
    // missing entry or one that is not a number reads as 0.
    auto number = as<NSNumber>(memo(ns(key), [&] { return NSNumber::numberWithInteger(count(addressBookRef())); }));
    return number ? number->intValue() : 0;
}

template <class Wrapper>
Ref<Wrapper> KABAddressBook::recordOf(const char* kind, ABRecordID recordID,
                                      ABRecordRef (*find)(const ABAddressBookRef&, ABRecordID),
                                      Ref<Wrapper> (*wrap)(const ABRecordRef&)) {
    // For example, recordOf("person", 7, ...) uses the key "personWithRecordID:7", the same format
    // dropKeysOfRecord builds to remove it.
    return as<Wrapper>(memo(NSString::stringWithFormat("%sWithRecordID:%d", kind, recordID), [&]() -> Id {
        ABRecordRef record = find(addressBookRef(), recordID);
        // A record the book does not find gives nil, which memo does not store.
        return record ? wrap(record) : nullptr;
    }));
}

Ref<NSArray> KABAddressBook::listOf(const char* key, Ref<NSArray> (*copy)(const ABAddressBookRef&),
                                    Ref<NSArray> (*wrap)(const Ref<NSArray>&)) {
    // The platform array is wrapped into Kestrel objects before it is stored, so the cache holds
    // the wrappers rather than the raw records.
    return as<NSArray>(memo(ns(key), [&] { return wrap(copy(addressBookRef())); }));
}

int KABAddressBook::personCount() { return countOf("personCount", ABAddressBookGetPersonCount); }

Ref<KABPerson> KABAddressBook::personWithRecordID(ABRecordID recordID) {
    return recordOf("person", recordID, ABAddressBookGetPersonWithRecordID, &KABPerson::personWithPersonRef);
}

Ref<NSArray> KABAddressBook::allPeople() { return listOf("allPeople", ABAddressBookCopyArrayOfAllPeople, KABPeopleFromRecords); }

Ref<NSArray> KABAddressBook::peopleWithName(const Ref<NSString>& name) {
    // Each call queries the platform and wraps new objects; name lookups have no key that the
    // mutators could drop.
    return KABPeopleFromRecords(ABAddressBookCopyPeopleWithName(addressBookRef(), name));
}

int KABAddressBook::groupCount() { return countOf("groupCount", ABAddressBookGetGroupCount); }

Ref<KABGroup> KABAddressBook::groupWithRecordID(ABRecordID recordID) {
    return recordOf("group", recordID, ABAddressBookGetGroupWithRecordID, &KABGroup::groupWithGroupRef);
}

Ref<NSArray> KABAddressBook::allGroups() { return listOf("allGroups", ABAddressBookCopyArrayOfAllGroups, KABGroupsFromRecords); }

bool KABAddressBook::hasUnsavedChanges() { return ABAddressBookHasUnsavedChanges(addressBookRef()); }

void KABAddressBook::save() {
    Ref<NSError> error;
    // On failure raiseUnless throws before the cache is cleared, so the memoised answers survive a
    // failed save.
    raiseUnless(ABAddressBookSave(addressBookRef(), &error), error);
    cache_->removeAllObjects();
}

void KABAddressBook::revert() {
    ABAddressBookRevert(addressBookRef());
    // The memoised answers describe the changes just dropped.
    cache_->removeAllObjects();
}

void KABAddressBook::addRecord(const Ref<KABRecord>& record) {
    Ref<NSError> error;
    // A nil record is passed to the platform as a null record reference.
    raiseUnless(ABAddressBookAddRecord(addressBookRef(), record ? record->recordRef() : nullptr, &error), error);
    // Keys are dropped only after success, since a raise above skips this line and leaves the
    // cache unchanged.
    dropKeysOfRecord(record);
}

void KABAddressBook::removeRecord(const Ref<KABRecord>& record) {
    Ref<NSError> error;
    raiseUnless(ABAddressBookRemoveRecord(addressBookRef(), record ? record->recordRef() : nullptr, &error), error);
    dropKeysOfRecord(record);
}

void KABAddressBook::dropKeysOfRecord(const Ref<KABRecord>& record) {
    // The kind chooses which family of keys is dropped; a record that is neither a person nor a
    // group drops nothing.
    const char* kind = record && record->isKindOf<KABPerson>() ? "person"
                       : record && record->isKindOf<KABGroup>() ? "group"
                                                                : nullptr;
    if (!kind) return;
    std::string name(kind);
    std::string plural = name == "person" ? "allPeople" : "allGroups";
    cache_->removeObjectForKey(NSString::fromUTF8(name + "Count"));
    // Removing person 7, for example, drops "personCount", "personWithRecordID:7" and "allPeople",
    // the keys that countOf, recordOf and listOf built.
    cache_->removeObjectForKey(NSString::stringWithFormat("%sWithRecordID:%d", kind, record->recordID()));
    cache_->removeObjectForKey(NSString::fromUTF8(plural));
}
