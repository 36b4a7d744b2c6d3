// Reading the address book's database into the working copy.
#include <algorithm>
#include <limits>
#include <map>
#include <memory>

#include "Platform/AddressBook/ABAddressBook.h"
#include "Platform/AddressBook/ABAddressBookDatabasePrivate.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/SQLite/SQLiteDatabase.h"

using namespace ab_database;

// Reads into a separate map and swaps it in only at the end, so the earlier working copy stays
// whole while reading.
void ABAddressBook::load() {
    std::string reason;
    std::unique_ptr<SQLiteDatabase> db = openWithSchema(path_, &reason);
    std::map<ABRecordID, ABRecordRef> loaded;
    // Counts rows of the wrong shape; they are left out with one log line, but they do not cause
    // the file to be moved aside.
    size_t skipped = 0;
    bool readable = db != nullptr;

    // Earlier objects of the same records keep their identity.
    std::map<ABRecordID, ABRecordRef> known = saved_;
    // Removed but unsaved records are known too, so a revert hands back the same object when the
    // row still exists.
    for (const ABRecordRef& record : removed_) known[record->recordID_] = record;
    // Reuses the earlier object when both identifier and kind match, otherwise makes a new one;
    // either way its contents are emptied, because the rows below rebuild them.
    auto recordFor = [&](ABRecordID recordID, ABRecordType type) {
        auto it = known.find(recordID);
        ABRecordRef record = it != known.end() && it->second->type_ == type ? it->second
                             : type == kABGroupType                         ? ABGroupCreate()
                                                                            : ABPersonCreate();
        record->recordID_ = recordID;
        record->contents_ = ABRecord::Contents();
        return record;
    };

    if (readable) {
        SQLiteStatement records = db->prepare("SELECT id, type, image FROM record ORDER BY id");
        while (records.step()) {
            int64_t recordID = records.columnInteger(0);
            int64_t type = records.columnInteger(1);
            SQLiteType imageType = records.columnType(2);
            // Keeps a row only when its identifier is an integer in range, its type is person or
            // group, and its image is null or a blob, with a blob allowed only for a person; a
            // group row with an image is skipped.
            if (records.columnType(0) != SQLiteType::Integer || !fitsInRecordID(recordID) ||
                records.columnType(1) != SQLiteType::Integer || (type != kABPersonType && type != kABGroupType) ||
                (imageType != SQLiteType::Null && imageType != SQLiteType::Blob) ||
                (imageType == SQLiteType::Blob && type != kABPersonType)) {
                ++skipped;
                continue;
            }
            ABRecordRef record = recordFor(static_cast<ABRecordID>(recordID), static_cast<ABRecordType>(type));
            if (imageType == SQLiteType::Blob) record->contents_.imageData = NSData::dataWithVector(records.columnBlob(2));
            loaded[record->recordID_] = record;
        }
        SQLiteStatement values = db->prepare("SELECT record, property, value FROM value");
        while (values.step()) {
            int64_t recordID = values.columnInteger(0);
            // Values of rows that were skipped or are missing find no record here and are skipped
            // too.
            auto it = fitsInRecordID(recordID) ? loaded.find(static_cast<ABRecordID>(recordID)) : loaded.end();
            int64_t property = values.columnInteger(1);
            // A property outside int32, or one that the record's kind lacks, gets the invalid type
            // and its row is skipped.
            ABPropertyType type = it == loaded.end() || property < 0 || property > std::numeric_limits<ABPropertyID>::max()
                                      ? kABInvalidPropertyType
                                      : propertyType(it->second->type_, static_cast<ABPropertyID>(property));
            Id value = type == kABInvalidPropertyType ? nullptr : readValue(values, 2, type);
            if (!value) {
                ++skipped;
                continue;
            }
            it->second->contents_.values[static_cast<ABPropertyID>(property)] = value;
        }
        // Ordering by position brings members back in the order save wrote them.
        SQLiteStatement members = db->prepare("SELECT group_id, person FROM member ORDER BY group_id, position");
        while (members.step()) {
            int64_t groupID = members.columnInteger(0);
            int64_t personID = members.columnInteger(1);
            auto group = fitsInRecordID(groupID) ? loaded.find(static_cast<ABRecordID>(groupID)) : loaded.end();
            auto person = fitsInRecordID(personID) ? loaded.find(static_cast<ABRecordID>(personID)) : loaded.end();
            // Both ends must be loaded records, the first a group and the second a person.
            if (group == loaded.end() || person == loaded.end() || group->second->type_ != kABGroupType ||
                person->second->type_ != kABPersonType) {
                ++skipped;
                continue;
            }
            auto& list = group->second->contents_.members;
            // A repeated row adds no second copy, so a person appears at most once in a group.
            if (std::find(list.begin(), list.end(), person->second) == list.end()) list.push_back(person->second);
        }
        // failed() tells a statement error apart from reaching the end of the rows; such an error
        // means the file cannot be read, and its message becomes the reason.
        readable = !records.failed() && !values.failed() && !members.failed();
        if (!readable) reason = db->errorMessage();
    }
    if (!readable) {
        // Closes the database before its file is moved.
        db.reset();
        loaded.clear();
        // An empty path means the move failed; the log says so and no fresh database is started,
        // but the book still starts empty.
        std::string movedTo = SQLiteDatabase::moveAside(path_);
        NSLog("The address book database %s could not be read (%s); %s", path_.c_str(), reason.c_str(),
              movedTo.empty() ? "it could not be moved aside, so changes will not be saved"
                              : ("it was moved to " + movedTo + " and a new one started").c_str());
        // Makes the fresh, empty tables in place of the moved file.
        if (!movedTo.empty()) openWithSchema(path_, nullptr);
    } else if (skipped) {
        NSLog("The address book database %s holds %lu entries that could not be read; they were left out",
              path_.c_str(), static_cast<unsigned long>(skipped));
    }

    // Objects of records that are no longer there (and of records never saved) belong to no book now.
    for (auto& [recordID, record] : known) {
        // Objects whose rows are gone lose both their book and their identifier.
        if (!loaded.contains(recordID)) {
            record->book_.reset();
            record->recordID_ = kABRecordInvalidID;
        }
    }
    // Unsaved additions are dropped from the book.
    for (const ABRecordRef& record : added_) record->book_.reset();
    // Every loaded record joins this book, and the pending lists are emptied, so hasUnsavedChanges
    // answers NO afterwards.
    for (auto& [recordID, record] : loaded) record->book_ = weakSelf<ABAddressBook>();
    saved_ = std::move(loaded);
    added_.clear();
    removed_.clear();
    changed_.clear();
}
