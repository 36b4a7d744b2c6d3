#pragma once
// The address book, with a memo cache of its queries (a KCache named "<class name>Cache") and a
// notification when another book object saves the same address book. A range-for over it gives the
// people of allPeople().
//
// Memo keys: "personCount", "personWithRecordID:%d", "allPeople", "groupCount", "groupWithRecordID:%d",
// "allGroups". A query that finds nothing is not kept. save and revert empty the cache; adding or removing
// a person drops "personCount", its "personWithRecordID:%d" and "allPeople", a group the group keys. A
// change made elsewhere is only notified: it drops nothing.

#include <functional>

#include "Kestrel/AddressBook/KABEnumeration.h"
#include "Kestrel/Misc/KNotificationCenterOwner.h"
#include "Platform/AddressBook/ABAddressBook.h"
#include "Platform/Foundation/NSObject.h"

class KABGroup;
class KABPerson;
class KABRecord;
class KCache;

// Posted on the book's own centre, sender the book; userInfo "info" with the change information when
// there is any.
extern const Ref<NSString> KABAddressBookExternalChangeNotification;

class KABAddressBook : public NSObject, public KNotificationCenterOwner {
    K_CLASS(KABAddressBook, NSObject)

    static Ref<KABAddressBook> addressBook();
    static Ref<KABAddressBook> addressBookWithAddressBookRef(const ABAddressBookRef& addressBookRef);
    // Makes the memo cache and registers for changes made elsewhere (which opens the address book).
    virtual void init();
    // Over the given address book (retained); the change callback moves to it.
    virtual void initWithAddressBookRef(const ABAddressBookRef& addressBookRef);
    ~KABAddressBook() override;

    int personCount();
    Ref<KABPerson> personWithRecordID(ABRecordID recordID);
    Ref<NSArray> allPeople();
    // Not memoised.
    Ref<NSArray> peopleWithName(const Ref<NSString>& name);
    int groupCount();
    Ref<KABGroup> groupWithRecordID(ABRecordID recordID);
    Ref<NSArray> allGroups();
    // A range-for over the book: its people.
    KABEnumerator<KABPerson> begin() { return KABEnumerator<KABPerson>(allPeople()); }
    KABEnumerationEnd end() const { return {}; }

    bool hasUnsavedChanges();
    // Raises KErrorException with the book's error when it cannot be saved.
    void save();
    void revert();
    // Raise KErrorException with the book's error when it refuses.
    void addRecord(const Ref<KABRecord>& record);
    void removeRecord(const Ref<KABRecord>& record);

    // The text shown for a label ("work").
    static Ref<NSString> localizedLabel(const Ref<NSString>& label) { return ABAddressBookCopyLocalizedLabel(label); }

    // The platform's book, opened on first use.
    const ABAddressBookRef& addressBookRef();
    void registerForExternalChangeCallback();
    void deregisterForExternalChangeCallback();
    // Posts KABAddressBookExternalChangeNotification once the centre exists.
    void externalChange(const Ref<NSDictionary>& info);

    const Ref<KCache>& cache() const { return cache_; }

protected:
    KABAddressBook() = default;

private:
    void makeCache();
    // The memoised answer of the key, or the query's answer, kept when it is not nil.
    Id memo(const Ref<NSString>& key, const std::function<Id()>& query);
    void dropKeysOfRecord(const Ref<KABRecord>& record);
    // The memoised queries of each kind: a count, a record by identifier, a list.
    int countOf(const char* key, NSInteger (*count)(const ABAddressBookRef&));
    template <class Wrapper>
    Ref<Wrapper> recordOf(const char* kind, ABRecordID recordID, ABRecordRef (*find)(const ABAddressBookRef&, ABRecordID),
                          Ref<Wrapper> (*wrap)(const ABRecordRef&));
    Ref<NSArray> listOf(const char* key, Ref<NSArray> (*copy)(const ABAddressBookRef&),
                        Ref<NSArray> (*wrap)(const Ref<NSArray>&));

    ABAddressBookRef addressBookRef_;
    Ref<KCache> cache_;
    bool registered_ = false;
};
