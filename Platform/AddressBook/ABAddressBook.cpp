// The address book's working copy: records added, removed and changed until it saves, and the other
// book objects on the same database told when it does.
#include "Platform/AddressBook/ABAddressBook.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/AddressBook/AddressBookClasses.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/System/ApplicationHome.h"

K_DEFINE_CLASS(ABAddressBook)

namespace {

// The book objects open on each database, told when one of the others saves.
std::mutex booksMutex;
// Weak references to the book objects, keyed by database path; they are read and changed only
// under booksMutex. Expired entries are pruned when a book opens or is destroyed.
std::map<std::string, std::vector<Weak<ABAddressBook>>>& openBooks() {
    static std::map<std::string, std::vector<Weak<ABAddressBook>>> books;
    return books;
}

}  // namespace

// The folder of the person's address book: its database and journals.
constexpr ApplicationHome::KeptPlace kAddressBookFolder("Library/AddressBook");

// Each call makes a new book object on the same database file, all of them in the one openBooks
// list that tellOtherBooks reads.
ABAddressBookRef ABAddressBookCreate() {
    // A folder that cannot be made shows as the database failing to open.
    std::string folder = kAddressBookFolder.path();
    ApplicationHome::makeFolder(folder);
    auto book = make<ABAddressBook>();
    book->initWithPath(folder + "/AddressBook.sqlitedb");
    return book;
}

// The book joins its path's list before load, and the lock is released first, so load does not run
// under booksMutex.
void ABAddressBook::initWithPath(const std::string& path) {
    path_ = path;
    {
        std::lock_guard lock(booksMutex);
        auto& books = openBooks()[path_];
        std::erase_if(books, [](const Weak<ABAddressBook>& book) { return book.expired(); });
        books.push_back(self<ABAddressBook>());
    }
    load();
}

// While this destructor runs, weak references to the book may already be expired, so both expired
// entries and any still pointing here are dropped. A path left with no books leaves the map.
ABAddressBook::~ABAddressBook() {
    std::lock_guard lock(booksMutex);
    auto it = openBooks().find(path_);
    if (it == openBooks().end()) return;
    std::erase_if(it->second, [this](const Weak<ABAddressBook>& book) {
        auto held = book.lock();
        return !held || held.get() == this;
    });
    if (it->second.empty()) openBooks().erase(it);
}

// Only a saved record that is the very object held for its ID is queued, and at most once. An
// added record (invalid ID) is already in added_, and a different object with the same ID is
// ignored.
void ABAddressBook::recordDidChange(ABRecord& record) {
    if (record.recordID_ == kABRecordInvalidID) return;
    for (const ABRecordRef& changed : changed_) {
        if (changed.get() == &record) return;
    }
    auto it = saved_.find(record.recordID_);
    if (it != saved_.end() && it->second.get() == &record) changed_.push_back(it->second);
}

// A record of no book is adopted, this book's own is a no-op success, and another book's is
// refused. A record removed from this book and not yet saved comes back with its ID into saved_
// and changed_; any other gets an invalid ID and joins added_. A group brings in, recursively, its
// members that have no book; members of this or another book are left as they are.
bool ABAddressBook::adoptRecord(const ABRecordRef& record, Ref<NSError>* error) {
    if (!record) return ABAddressBookFail(error, ABAddressBookInvalidArgumentError, "No record");
    Ref<ABAddressBook> owner = record->addressBook();
    if (owner.get() == this) return true;
    if (owner) return ABAddressBookFail(error, ABAddressBookWrongBookError, "The record belongs to another address book");
    record->book_ = weakSelf<ABAddressBook>();
    auto removed = std::find(removed_.begin(), removed_.end(), record);
    if (removed != removed_.end()) {
        // Removed and added again before a save: it stays what it was, with its changes.
        removed_.erase(removed);
        saved_[record->recordID_] = record;
        changed_.push_back(record);
    } else {
        record->recordID_ = kABRecordInvalidID;
        added_.push_back(record);
    }
    if (record->type_ == kABGroupType) {
        for (const ABRecordRef& member : record->contents_.members) {
            if (!member->addressBook() && !adoptRecord(member, error)) return false;
        }
    }
    return true;
}

// A record added since the last save is simply forgotten; a saved one leaves saved_ and changed_
// and waits in removed_. A person is also taken out of every group that lists it, saved or added,
// through changeContents. The record's book is cleared last, so it can be added again.
bool ABAddressBook::dropRecord(const ABRecordRef& record, Ref<NSError>* error) {
    if (!record || record->addressBook().get() != this) {
        return ABAddressBookFail(error, ABAddressBookWrongBookError, "The record does not belong to this address book");
    }
    auto added = std::find(added_.begin(), added_.end(), record);
    if (added != added_.end()) {
        added_.erase(added);
    } else {
        saved_.erase(record->recordID_);
        std::erase(changed_, record);
        removed_.push_back(record);
    }
    if (record->type_ == kABPersonType) {
        for (const ABRecordRef& group : recordsOfType(kABGroupType)) {
            const auto& members = group->contents_.members;
            if (std::find(members.begin(), members.end(), record) != members.end()) {
                std::erase(group->changeContents().members, record);
            }
        }
    }
    record->book_.reset();
    return true;
}

// Saved records come first in ascending ID order, then added ones in the order they were added:
// saved IDs 7 and 2 with one added record give 2, 7, then the new one.
std::vector<ABRecordRef> ABAddressBook::recordsOfType(ABRecordType type) const {
    std::vector<ABRecordRef> records;
    for (const auto& [recordID, record] : saved_) {
        if (record->type_ == type) records.push_back(record);
    }
    for (const ABRecordRef& record : added_) {
        if (record->type_ == type) records.push_back(record);
    }
    return records;
}

// Only saved records have IDs to find; an added, unsaved record, or one of the other type, gives
// nullptr.
ABRecordRef ABAddressBook::recordWithID(ABRecordID recordID, ABRecordType type) const {
    auto it = saved_.find(recordID);
    return it != saved_.end() && it->second->type_ == type ? it->second : nullptr;
}

// The other books are gathered under the lock, then each is told on a later turn of the main run
// loop without it. A book freed before its turn is skipped, and this book is never told of its own
// change.
void ABAddressBook::tellOtherBooks() {
    std::vector<Weak<ABAddressBook>> others;
    {
        std::lock_guard lock(booksMutex);
        for (const auto& book : openBooks()[path_]) {
            auto held = book.lock();
            if (held && held.get() != this) others.push_back(book);
        }
    }
    for (const auto& other : others) {
        NSRunLoop::mainRunLoop()->performBlock([other] {
            if (auto book = other.lock()) book->externalChange();
        });
    }
}

void ABAddressBook::revert() { load(); }

// A null callback is ignored. The same pair may be registered twice; it is then called twice,
// until unregisterCallback removes both.
void ABAddressBook::registerCallback(ABExternalChangeCallback callback, void* context) {
    if (callback) callbacks_.push_back({callback, context});
}

void ABAddressBook::unregisterCallback(ABExternalChangeCallback callback, void* context) {
    std::erase_if(callbacks_, [&](const Callback& c) { return c.function == callback && c.context == context; });
}

// The list is copied so a callback may register or unregister during the loop, and me keeps the
// book alive while they run; each callback gets nil as its info.
void ABAddressBook::externalChange() {
    auto callbacks = callbacks_;
    auto me = self<ABAddressBook>();
    for (const Callback& callback : callbacks) callback.function(me, nullptr, callback.context);
}

// Save, add and remove fail with ABAddressBookInvalidArgumentError on a null book; the getters
// below give zero, nil or an empty array instead.
bool ABAddressBookSave(const ABAddressBookRef& addressBook, Ref<NSError>* error) {
    return addressBook ? addressBook->save(error) : ABAddressBookFail(error, ABAddressBookInvalidArgumentError, "No address book");
}

bool ABAddressBookHasUnsavedChanges(const ABAddressBookRef& addressBook) {
    return addressBook && addressBook->hasUnsavedChanges();
}

void ABAddressBookRevert(const ABAddressBookRef& addressBook) {
    if (addressBook) addressBook->revert();
}

bool ABAddressBookAddRecord(const ABAddressBookRef& addressBook, const ABRecordRef& record, Ref<NSError>* error) {
    return addressBook ? addressBook->adoptRecord(record, error)
                       : ABAddressBookFail(error, ABAddressBookInvalidArgumentError, "No address book");
}

bool ABAddressBookRemoveRecord(const ABAddressBookRef& addressBook, const ABRecordRef& record, Ref<NSError>* error) {
    return addressBook ? addressBook->dropRecord(record, error)
                       : ABAddressBookFail(error, ABAddressBookInvalidArgumentError, "No address book");
}

namespace {

Ref<NSArray> arrayOf(const std::vector<ABRecordRef>& records) {
    auto array = NSMutableArray::arrayWithCapacity(records.size());
    for (const ABRecordRef& record : records) array->addObject(record);
    return array;
}

}  // namespace

// The counts and arrays include added records not yet saved, while the lookups by ID find only
// saved ones.
NSInteger ABAddressBookGetPersonCount(const ABAddressBookRef& addressBook) {
    return addressBook ? static_cast<NSInteger>(addressBook->recordsOfType(kABPersonType).size()) : 0;
}

ABRecordRef ABAddressBookGetPersonWithRecordID(const ABAddressBookRef& addressBook, ABRecordID recordID) {
    return addressBook ? addressBook->recordWithID(recordID, kABPersonType) : nullptr;
}

Ref<NSArray> ABAddressBookCopyArrayOfAllPeople(const ABAddressBookRef& addressBook) {
    return arrayOf(addressBook ? addressBook->recordsOfType(kABPersonType) : std::vector<ABRecordRef>());
}

NSInteger ABAddressBookGetGroupCount(const ABAddressBookRef& addressBook) {
    return addressBook ? static_cast<NSInteger>(addressBook->recordsOfType(kABGroupType).size()) : 0;
}

ABRecordRef ABAddressBookGetGroupWithRecordID(const ABAddressBookRef& addressBook, ABRecordID recordID) {
    return addressBook ? addressBook->recordWithID(recordID, kABGroupType) : nullptr;
}

Ref<NSArray> ABAddressBookCopyArrayOfAllGroups(const ABAddressBookRef& addressBook) {
    return arrayOf(addressBook ? addressBook->recordsOfType(kABGroupType) : std::vector<ABRecordRef>());
}

void ABAddressBookRegisterExternalChangeCallback(const ABAddressBookRef& addressBook, ABExternalChangeCallback callback,
                                                 void* context) {
    if (addressBook) addressBook->registerCallback(callback, context);
}

void ABAddressBookUnregisterExternalChangeCallback(const ABAddressBookRef& addressBook,
                                                   ABExternalChangeCallback callback, void* context) {
    if (addressBook) addressBook->unregisterCallback(callback, context);
}
