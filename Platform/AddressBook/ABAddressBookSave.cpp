// Saving the working copy's changes to the address book's database in one transaction.
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "Platform/AddressBook/ABAddressBook.h"
#include "Platform/AddressBook/ABAddressBookDatabasePrivate.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/SQLite/SQLiteDatabase.h"
#include "Platform/System/PlatformClock.h"

using namespace ab_database;

// With nothing pending, no database is opened and the other books are not told.
bool ABAddressBook::save(Ref<NSError>* error) {
    if (!hasUnsavedChanges()) return true;
    std::string reason;
    std::unique_ptr<SQLiteDatabase> db = openWithSchema(path_, &reason);
    if (!db || !db->begin()) {
        return ABAddressBookFail(error, ABAddressBookStoreError, "The address book could not be saved: " + (db ? db->errorMessage() : reason));
    }
    // The message is taken before the rollback; since no in-memory state has changed yet, a
    // rollback leaves both the database and the working copy as they were.
    auto abandon = [&](const std::string& what) {
        std::string message = db->errorMessage();
        db->rollback();
        return ABAddressBookFail(error, ABAddressBookStoreError, "The address book could not be saved (" + what + "): " + message);
    };

    // Removals come first: the record's values, its memberships on either side, then its row.
    for (const ABRecordRef& record : removed_) {
        auto id = static_cast<int64_t>(record->recordID_);
        if (!db->prepare("DELETE FROM value WHERE record = ?1").bind(1, id).run() ||
            !db->prepare("DELETE FROM member WHERE group_id = ?1 OR person = ?1").bind(1, id).run() ||
            !db->prepare("DELETE FROM record WHERE id = ?1").bind(1, id).run()) {
            return abandon("removing a record");
        }
    }
    // Identifiers and dates take effect once the transaction has committed.
    std::map<const ABRecord*, ABRecordID> newIDs;
    // The new row's identifier comes from lastInsertRowID (when the highest identifier ever used
    // is 7, the new record gets 8) and is kept in newIDs, not on the record, until the commit.
    for (const ABRecordRef& record : added_) {
        if (!db->prepare("INSERT INTO record(type) VALUES(?1)").bind(1, static_cast<int64_t>(record->type_)).run() ||
            !fitsInRecordID(db->lastInsertRowID())) {
            return abandon("adding a record");
        }
        newIDs[record.get()] = static_cast<ABRecordID>(db->lastInsertRowID());
    }
    // Lets member rows of a group refer to persons added in this same save by their new
    // identifiers.
    auto idOf = [&](const ABRecordRef& record) {
        auto it = newIDs.find(record.get());
        return it != newIDs.end() ? it->second : record->recordID_;
    };
    // All records of one save share a single timestamp.
    Ref<NSDate> now = NSDate::dateWithTimeIntervalSince1970(PlatformClock::wallNow());
    std::vector<std::pair<ABRecordRef, ABRecord::Contents>> written;
    // Works on a copy of the contents, so the dates reach the record only after the commit.
    for (const auto* list : {&added_, &changed_}) {
        for (const ABRecordRef& record : *list) {
            ABRecord::Contents contents = record->contents_;
            if (record->type_ == kABPersonType) {
                // A creation date is set only when missing; the modification date is set on every
                // save.
                if (!contents.values.contains(kABPersonCreationDateProperty)) contents.values[kABPersonCreationDateProperty] = now;
                contents.values[kABPersonModificationDateProperty] = now;
            }
            auto id = static_cast<int64_t>(idOf(record));
            // When no image is bound, the parameter stays NULL in SQLite and the image is cleared.
            SQLiteStatement image = db->prepare("UPDATE record SET image = ?1 WHERE id = ?2");
            if (contents.imageData) image.bindBlob(1, contents.imageData->vector());
            // The record's values and its own member rows are deleted and then rewritten whole
            // from the contents; rows that place the record in other groups are left alone.
            if (!image.bind(2, id).run() || !db->prepare("DELETE FROM value WHERE record = ?1").bind(1, id).run() ||
                !db->prepare("DELETE FROM member WHERE group_id = ?1").bind(1, id).run()) {
                return abandon("writing a record");
            }
            for (const auto& [property, value] : contents.values) {
                SQLiteStatement insert = db->prepare("INSERT INTO value(record, property, value) VALUES(?1, ?2, ?3)");
                insert.bind(1, id).bind(2, static_cast<int64_t>(property));
                if (!bindValue(insert, 3, value) || !insert.run()) return abandon("writing a value");
            }
            // Positions count from 0 in member order; load sorts by them.
            int64_t position = 0;
            for (const ABRecordRef& member : contents.members) {
                if (!db->prepare("INSERT INTO member(group_id, person, position) VALUES(?1, ?2, ?3)")
                         .bind(1, id)
                         .bind(2, static_cast<int64_t>(idOf(member)))
                         .bind(3, position++)
                         .run()) {
                    return abandon("writing a member");
                }
            }
            written.emplace_back(record, std::move(contents));
        }
    }
    if (!db->commit()) return abandon("committing");

    // Only after the commit do new identifiers, the dated contents and the saved_ entries take
    // effect.
    for (auto& [record, contents] : written) {
        record->recordID_ = idOf(record);
        record->contents_ = std::move(contents);
        saved_[record->recordID_] = record;
    }
    for (const ABRecordRef& record : removed_) record->recordID_ = kABRecordInvalidID;
    added_.clear();
    removed_.clear();
    changed_.clear();

    // The other books are told only after a successful commit.
    tellOtherBooks();
    return true;
}
