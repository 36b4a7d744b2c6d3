// The address book's database: reading it into the working copy and saving the working copy's changes
// in one transaction. Every value goes in as a bound parameter.
#include "Platform/AddressBook/ABAddressBook.h"

#include <limits>
#include <map>
#include <memory>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/SQLite/SQLiteDatabase.h"
#include "Platform/System/PlatformClock.h"

namespace {

std::unique_ptr<SQLiteDatabase> openWithSchema(const std::string& path, std::string* error) {
    auto db = SQLiteDatabase::open(path, error);
    if (db && !db->execute("CREATE TABLE IF NOT EXISTS record(id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "type INTEGER NOT NULL, image BLOB);"
                           "CREATE TABLE IF NOT EXISTS value(record INTEGER NOT NULL, property INTEGER NOT NULL, "
                           "value, PRIMARY KEY(record, property));"
                           "CREATE TABLE IF NOT EXISTS member(group_id INTEGER NOT NULL, person INTEGER NOT NULL, "
                           "position INTEGER NOT NULL);")) {
        if (error) *error = db->errorMessage();
        return nullptr;
    }
    return db;
}

bool fitsInRecordID(int64_t value) { return value > 0 && value <= std::numeric_limits<ABRecordID>::max(); }

// The type of a property of the record's kind (kABInvalidPropertyType when it has none).
ABPropertyType propertyType(ABRecordType recordType, ABPropertyID property) {
    if (recordType == kABGroupType) return property == kABGroupNameProperty ? kABStringPropertyType : kABInvalidPropertyType;
    return ABPersonGetTypeOfProperty(property);
}

// A list as the database keeps it: a binary property list {"next", "entries": [{"id", "label", "value"}]}.
Ref<NSData> encodeList(const ABMultiValueRef& list) {
    auto entries = NSMutableArray::array();
    for (const auto& entry : list->entries()) {
        auto item = NSMutableDictionary::dictionary();
        item->setObjectForKey(NSNumber::numberWithInt(entry.identifier), "id");
        if (entry.label) item->setObjectForKey(entry.label, "label");
        item->setObjectForKey(entry.value, "value");
        entries->addObject(item);
    }
    auto plist = NSDictionary::dictionaryWithEntries(
        {{ns("next"), NSNumber::numberWithInt(list->nextIdentifier())}, {ns("entries"), entries}});
    return NSPropertyListSerialization::dataWithPropertyList(plist, NSPropertyListBinaryFormat_v1_0, nullptr);
}

ABMultiValueRef decodeList(const std::vector<uint8_t>& bytes, ABPropertyType type) {
    auto plist = as<NSDictionary>(NSPropertyListSerialization::propertyListWithData(
        NSData::dataWithVector(bytes), NSPropertyListImmutable, nullptr, nullptr));
    auto next = plist ? as<NSNumber>(plist->objectForKey("next")) : nullptr;
    auto items = plist ? as<NSArray>(plist->objectForKey("entries")) : nullptr;
    if (!next || !items || next->isFloatingPoint() || next->longLongValue() < 0 ||
        next->longLongValue() > std::numeric_limits<ABMultiValueIdentifier>::max()) {
        return nullptr;
    }
    std::vector<ABMultiValue::Entry> entries;
    for (const Id& object : *items) {
        auto item = as<NSDictionary>(object);
        auto identifier = item ? as<NSNumber>(item->objectForKey("id")) : nullptr;
        Id label = item ? item->objectForKey("label") : nullptr;
        if (!identifier || identifier->isFloatingPoint() || (label && !as<NSString>(label)) ||
            identifier->longLongValue() < 0 || identifier->longLongValue() >= next->longLongValue()) {
            return nullptr;
        }
        entries.push_back({static_cast<ABMultiValueIdentifier>(identifier->longLongValue()), as<NSString>(label),
                           item->objectForKey("value")});
    }
    return ABMultiValueCreateWithEntries(type, std::move(entries), static_cast<ABMultiValueIdentifier>(next->longLongValue()));
}

// Binds a value to the parameter by the property's type; NO when it cannot be kept.
bool bindValue(SQLiteStatement& statement, int index, const Id& value) {
    if (auto text = as<NSString>(value)) {
        statement.bind(index, std::string_view(text->utf8()));
    } else if (auto date = as<NSDate>(value)) {
        statement.bind(index, date->timeIntervalSince1970());
    } else if (auto number = as<NSNumber>(value)) {
        statement.bind(index, static_cast<int64_t>(number->longLongValue()));
    } else if (auto list = as<ABMultiValue>(value)) {
        Ref<NSData> data = encodeList(list);
        if (!data) return false;
        statement.bindBlob(index, data->vector());
    } else {
        return false;
    }
    return true;
}

// The value of a column read for a property of that type; nil when it does not fit.
Id readValue(const SQLiteStatement& statement, int column, ABPropertyType type) {
    SQLiteType stored = statement.columnType(column);
    switch (type) {
        case kABStringPropertyType:
            return stored == SQLiteType::Text ? Id(NSString::fromUTF8(statement.columnText(column))) : nullptr;
        case kABDateTimePropertyType:
            return stored == SQLiteType::Real || stored == SQLiteType::Integer
                       ? Id(NSDate::dateWithTimeIntervalSince1970(statement.columnReal(column)))
                       : nullptr;
        case kABIntegerPropertyType:
            return stored == SQLiteType::Integer ? Id(NSNumber::numberWithLongLong(statement.columnInteger(column))) : nullptr;
        default:
            if (!(type & kABMultiValueMask) || stored != SQLiteType::Blob) return nullptr;
            return decodeList(statement.columnBlob(column), type);
    }
}

}  // namespace

void ABAddressBook::load() {
    std::string reason;
    std::unique_ptr<SQLiteDatabase> db = openWithSchema(path_, &reason);
    std::map<ABRecordID, ABRecordRef> loaded;
    size_t skipped = 0;
    bool readable = db != nullptr;

    // Earlier objects of the same records keep their identity.
    std::map<ABRecordID, ABRecordRef> known = saved_;
    for (const ABRecordRef& record : removed_) known[record->recordID_] = record;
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
            auto it = fitsInRecordID(recordID) ? loaded.find(static_cast<ABRecordID>(recordID)) : loaded.end();
            int64_t property = values.columnInteger(1);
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
        SQLiteStatement members = db->prepare("SELECT group_id, person FROM member ORDER BY group_id, position");
        while (members.step()) {
            int64_t groupID = members.columnInteger(0);
            int64_t personID = members.columnInteger(1);
            auto group = fitsInRecordID(groupID) ? loaded.find(static_cast<ABRecordID>(groupID)) : loaded.end();
            auto person = fitsInRecordID(personID) ? loaded.find(static_cast<ABRecordID>(personID)) : loaded.end();
            if (group == loaded.end() || person == loaded.end() || group->second->type_ != kABGroupType ||
                person->second->type_ != kABPersonType) {
                ++skipped;
                continue;
            }
            auto& list = group->second->contents_.members;
            if (std::find(list.begin(), list.end(), person->second) == list.end()) list.push_back(person->second);
        }
        readable = !records.failed() && !values.failed() && !members.failed();
        if (!readable) reason = db->errorMessage();
    }
    if (!readable) {
        db.reset();
        loaded.clear();
        std::string movedTo = SQLiteDatabase::moveAside(path_);
        NSLog("The address book database %s could not be read (%s); %s", path_.c_str(), reason.c_str(),
              movedTo.empty() ? "it could not be moved aside, so changes will not be saved"
                              : ("it was moved to " + movedTo + " and a new one started").c_str());
        if (!movedTo.empty()) openWithSchema(path_, nullptr);
    } else if (skipped) {
        NSLog("The address book database %s holds %lu entries that could not be read; they were left out",
              path_.c_str(), static_cast<unsigned long>(skipped));
    }

    // Objects of records that are no longer there (and of records never saved) belong to no book now.
    for (auto& [recordID, record] : known) {
        if (!loaded.contains(recordID)) {
            record->book_.reset();
            record->recordID_ = kABRecordInvalidID;
        }
    }
    for (const ABRecordRef& record : added_) record->book_.reset();
    for (auto& [recordID, record] : loaded) record->book_ = weakSelf<ABAddressBook>();
    saved_ = std::move(loaded);
    added_.clear();
    removed_.clear();
    changed_.clear();
}

bool ABAddressBook::save(Ref<NSError>* error) {
    if (!hasUnsavedChanges()) return true;
    std::string reason;
    std::unique_ptr<SQLiteDatabase> db = openWithSchema(path_, &reason);
    if (!db || !db->begin()) {
        return ABAddressBookFail(error, ABAddressBookStoreError, "The address book could not be saved: " + (db ? db->errorMessage() : reason));
    }
    auto abandon = [&](const std::string& what) {
        std::string message = db->errorMessage();
        db->rollback();
        return ABAddressBookFail(error, ABAddressBookStoreError, "The address book could not be saved (" + what + "): " + message);
    };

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
    for (const ABRecordRef& record : added_) {
        if (!db->prepare("INSERT INTO record(type) VALUES(?1)").bind(1, static_cast<int64_t>(record->type_)).run() ||
            !fitsInRecordID(db->lastInsertRowID())) {
            return abandon("adding a record");
        }
        newIDs[record.get()] = static_cast<ABRecordID>(db->lastInsertRowID());
    }
    auto idOf = [&](const ABRecordRef& record) {
        auto it = newIDs.find(record.get());
        return it != newIDs.end() ? it->second : record->recordID_;
    };
    Ref<NSDate> now = NSDate::dateWithTimeIntervalSince1970(PlatformClock::wallNow());
    std::vector<std::pair<ABRecordRef, ABRecord::Contents>> written;
    for (const auto* list : {&added_, &changed_}) {
        for (const ABRecordRef& record : *list) {
            ABRecord::Contents contents = record->contents_;
            if (record->type_ == kABPersonType) {
                if (!contents.values.contains(kABPersonCreationDateProperty)) contents.values[kABPersonCreationDateProperty] = now;
                contents.values[kABPersonModificationDateProperty] = now;
            }
            auto id = static_cast<int64_t>(idOf(record));
            SQLiteStatement image = db->prepare("UPDATE record SET image = ?1 WHERE id = ?2");
            if (contents.imageData) image.bindBlob(1, contents.imageData->vector());
            if (!image.bind(2, id).run() || !db->prepare("DELETE FROM value WHERE record = ?1").bind(1, id).run() ||
                !db->prepare("DELETE FROM member WHERE group_id = ?1").bind(1, id).run()) {
                return abandon("writing a record");
            }
            for (const auto& [property, value] : contents.values) {
                SQLiteStatement insert = db->prepare("INSERT INTO value(record, property, value) VALUES(?1, ?2, ?3)");
                insert.bind(1, id).bind(2, static_cast<int64_t>(property));
                if (!bindValue(insert, 3, value) || !insert.run()) return abandon("writing a value");
            }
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

    for (auto& [record, contents] : written) {
        record->recordID_ = idOf(record);
        record->contents_ = std::move(contents);
        saved_[record->recordID_] = record;
    }
    for (const ABRecordRef& record : removed_) record->recordID_ = kABRecordInvalidID;
    added_.clear();
    removed_.clear();
    changed_.clear();

    tellOtherBooks();
    return true;
}
