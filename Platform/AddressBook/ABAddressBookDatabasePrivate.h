#pragma once
// What the address book's loading and saving share: the database with its tables, and the columns'
// values of the properties.

#include <cstdint>
#include <memory>
#include <string>

#include "Platform/AddressBook/ABAddressBook.h"

class SQLiteDatabase;
class SQLiteStatement;

namespace ab_database {

// The database at the path, its tables made when missing; null with the reason when it cannot be opened.
std::unique_ptr<SQLiteDatabase> openWithSchema(const std::string& path, std::string* error);
bool fitsInRecordID(int64_t value);
// The type of a property of the record's kind (kABInvalidPropertyType when it has none).
ABPropertyType propertyType(ABRecordType recordType, ABPropertyID property);
// Binds a value to the parameter by the property's type; NO when it cannot be kept.
bool bindValue(SQLiteStatement& statement, int index, const Id& value);
// The value of a column read for a property of that type; nil when it does not fit.
Id readValue(const SQLiteStatement& statement, int column, ABPropertyType type);

}  // namespace ab_database
