// The address book database's form: its tables, and how each property's value sits in a column. Every
// value goes in as a bound parameter.
#include "Platform/AddressBook/ABAddressBookDatabasePrivate.h"

#include <limits>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/SQLite/SQLiteDatabase.h"

namespace {

// A list as the database keeps it: a binary property list {"next", "entries": [{"id", "label", "value"}]}.
Ref<NSData> encodeList(const ABMultiValueRef& list) {
    // Each entry becomes a dictionary of its identifier, its label only when it has one, and its
    // value, and the array keeps the list's order, so decodeList rebuilds the entries in the same
    // order.
    auto entries = NSMutableArray::array();
    for (const auto& entry : list->entries()) {
        auto item = NSMutableDictionary::dictionary();
        item->setObjectForKey(NSNumber::numberWithInt(entry.identifier), "id");
        if (entry.label) item->setObjectForKey(entry.label, "label");
        item->setObjectForKey(entry.value, "value");
        entries->addObject(item);
    }
    // The list's next identifier is stored beside the entries, so identifiers handed out after a
    // reload do not repeat ones the list already gave.
    auto plist = NSDictionary::dictionaryWithEntries(
        {{ns("next"), NSNumber::numberWithInt(list->nextIdentifier())}, {ns("entries"), entries}});
    // A nil result here makes bindValue answer NO, which abandons the whole save.
    return NSPropertyListSerialization::dataWithPropertyList(plist, NSPropertyListBinaryFormat_v1_0, nullptr);
}

// Reverses encodeList; any malformed part rejects the whole list with nil, which readValue passes
// on so that load counts the row as skipped.
ABMultiValueRef decodeList(const std::vector<uint8_t>& bytes, ABPropertyType type) {
    auto plist = as<NSDictionary>(NSPropertyListSerialization::propertyListWithData(
        NSData::dataWithVector(bytes), NSPropertyListImmutable, nullptr, nullptr));
    auto next = plist ? as<NSNumber>(plist->objectForKey("next")) : nullptr;
    auto items = plist ? as<NSArray>(plist->objectForKey("entries")) : nullptr;
    // next must be a whole number from 0 up to the largest list identifier; a stored 3.5 or -1
    // rejects the list.
    if (!next || !items || next->isFloatingPoint() || next->longLongValue() < 0 ||
        next->longLongValue() > std::numeric_limits<ABMultiValueIdentifier>::max()) {
        return nullptr;
    }
    std::vector<ABMultiValue::Entry> entries;
    for (const Id& object : *items) {
        auto item = as<NSDictionary>(object);
        auto identifier = item ? as<NSNumber>(item->objectForKey("id")) : nullptr;
        Id label = item ? item->objectForKey("label") : nullptr;
        // An entry's identifier must be a whole number below next (with next 3, only 0, 1 and 2
        // pass), and a label, when present, must be a string.
        if (!identifier || identifier->isFloatingPoint() || (label && !as<NSString>(label)) ||
            identifier->longLongValue() < 0 || identifier->longLongValue() >= next->longLongValue()) {
            return nullptr;
        }
        // The value is passed on as stored; its kind is not checked here.
        entries.push_back({static_cast<ABMultiValueIdentifier>(identifier->longLongValue()), as<NSString>(label),
                           item->objectForKey("value")});
    }
    return ABMultiValueCreateWithEntries(type, std::move(entries), static_cast<ABMultiValueIdentifier>(next->longLongValue()));
}

}  // namespace

namespace ab_database {

std::unique_ptr<SQLiteDatabase> openWithSchema(const std::string& path, std::string* error) {
    auto db = SQLiteDatabase::open(path, error);
    // IF NOT EXISTS lets this run on every open, of a new file or an existing one; value's key
    // allows one row per record and property, member has no key and is ordered by position, and
    // AUTOINCREMENT keeps SQLite from reusing identifiers of deleted records.
    if (db && !db->execute("CREATE TABLE IF NOT EXISTS record(id INTEGER PRIMARY KEY AUTOINCREMENT, "
                           "type INTEGER NOT NULL, image BLOB);"
                           "CREATE TABLE IF NOT EXISTS value(record INTEGER NOT NULL, property INTEGER NOT NULL, "
                           "value, PRIMARY KEY(record, property));"
                           "CREATE TABLE IF NOT EXISTS member(group_id INTEGER NOT NULL, person INTEGER NOT NULL, "
                           "position INTEGER NOT NULL);")) {
        // The message is read from the open database before returning null closes it.
        if (error) *error = db->errorMessage();
        return nullptr;
    }
    return db;
}

// Identifiers run from 1 to the largest int32: 0, kABRecordInvalidID and 2^31 are all refused.
bool fitsInRecordID(int64_t value) { return value > 0 && value <= std::numeric_limits<ABRecordID>::max(); }

// The type of a property of the record's kind (kABInvalidPropertyType when it has none).
ABPropertyType propertyType(ABRecordType recordType, ABPropertyID property) {
    // A group has only its name, a string; every other property is invalid for it.
    if (recordType == kABGroupType) return property == kABGroupNameProperty ? kABStringPropertyType : kABInvalidPropertyType;
    return ABPersonGetTypeOfProperty(property);
}

// Binds a value to the parameter by the property's type; NO when it cannot be kept.
bool bindValue(SQLiteStatement& statement, int index, const Id& value) {
    // The kind is chosen by the value's class, not by the property: text as UTF-8, dates as
    // seconds since 1970, numbers as 64-bit integers, lists as a property-list blob; anything else
    // is refused.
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
    // The column's storage class must match the property's type, otherwise nil, which load counts
    // as a skipped entry.
    SQLiteType stored = statement.columnType(column);
    switch (type) {
        case kABStringPropertyType:
            return stored == SQLiteType::Text ? Id(NSString::fromUTF8(statement.columnText(column))) : nullptr;
        case kABDateTimePropertyType:
            // A date stored as an integer, such as 0, is read as seconds just like a real.
            return stored == SQLiteType::Real || stored == SQLiteType::Integer
                       ? Id(NSDate::dateWithTimeIntervalSince1970(statement.columnReal(column)))
                       : nullptr;
        case kABIntegerPropertyType:
            return stored == SQLiteType::Integer ? Id(NSNumber::numberWithLongLong(statement.columnInteger(column))) : nullptr;
        default:
            // Any other type is treated as a list only when it carries the multi-value bit and the
            // column holds a blob.
            if (!(type & kABMultiValueMask) || stored != SQLiteType::Blob) return nullptr;
            return decodeList(statement.columnBlob(column), type);
    }
}

}  // namespace ab_database
