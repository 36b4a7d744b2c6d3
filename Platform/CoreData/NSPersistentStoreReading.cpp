// Reading saved objects from the store: the objects of an entity, their attribute values and the
// destinations of their relationships.
#include "Platform/CoreData/CoreDataErrors.h"
#include "Platform/CoreData/NSAttributeDescription.h"
#include "Platform/CoreData/NSEntityDescription.h"
#include "Platform/CoreData/NSManagedObject.h"
#include "Platform/CoreData/NSPersistentStore.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/SQLite/SQLiteDatabase.h"

namespace {

// The value of a column read for an attribute of that type; nil when the column holds another kind.
Id readAttribute(const SQLiteStatement& statement, int column, NSAttributeType type) {
    // An Integer or a Real column both pass for the floating and date types. The integer and
    // boolean types need an Integer column, so a stored 2.5 read for an Integer32 attribute gives
    // nil.
    SQLiteType stored = statement.columnType(column);
    bool number = stored == SQLiteType::Integer || stored == SQLiteType::Real;
    switch (type) {
        case NSInteger16AttributeType:
        case NSInteger32AttributeType:
        case NSInteger64AttributeType:
            // Every integer width is read as a 64-bit number, and the width is not checked here.
            return stored == SQLiteType::Integer ? Id(NSNumber::numberWithLongLong(statement.columnInteger(column))) : nullptr;
        case NSBooleanAttributeType:
            // Any nonzero integer reads as YES; for example, 2 gives YES.
            return stored == SQLiteType::Integer ? Id(NSNumber::numberWithBool(statement.columnInteger(column) != 0)) : nullptr;
        case NSDecimalAttributeType:
        case NSDoubleAttributeType:
        case NSFloatAttributeType: return number ? Id(NSNumber::numberWithDouble(statement.columnReal(column))) : nullptr;
        case NSStringAttributeType:
            return stored == SQLiteType::Text ? Id(NSString::fromUTF8(statement.columnText(column))) : nullptr;
        case NSDateAttributeType:
            // Dates are stored as seconds since 1970, the same form in which bindAttribute writes
            // them.
            return number ? Id(NSDate::dateWithTimeIntervalSince1970(statement.columnReal(column))) : nullptr;
        case NSBinaryDataAttributeType:
            return stored == SQLiteType::Blob ? Id(NSData::dataWithVector(statement.columnBlob(column))) : nullptr;
        // Any other attribute type reads as nil, so loadAttributes always skips its values.
        default: return nullptr;
    }
}

}  // namespace

std::vector<int64_t> NSPersistentStore::objectIdentifiersOfEntity(const Ref<NSString>& entityName, Ref<NSError>* error) {
    std::vector<int64_t> identifiers;
    SQLiteStatement select = db_->prepare("SELECT id FROM object WHERE entity = ?1 ORDER BY id");
    // A nil entity name is bound as an empty string rather than NULL.
    select.bind(1, std::string_view(entityName ? entityName->utf8() : std::string()));
    while (select.step()) {
        // Rows whose id is not a positive integer are dropped, so 0 never comes back. saveObjects
        // treats 0 as an object without an identifier.
        if (select.columnType(0) == SQLiteType::Integer && select.columnInteger(0) > 0) {
            identifiers.push_back(select.columnInteger(0));
        }
    }
    // A failed step still returns the identifiers gathered before it, together with the error.
    // Callers must check the error and not only whether the result is empty.
    if (select.failed() && error) {
        *error = NSCoreDataError(NSPersistentStoreOpenError,
                                 NSString::fromUTF8("The store cannot be read: " + db_->errorMessage()));
    }
    return identifiers;
}

std::string NSPersistentStore::entityNameOfObject(int64_t identifier) {
    SQLiteStatement select = db_->prepare("SELECT entity FROM object WHERE id = ?1");
    select.bind(1, identifier);
    // A missing row and a non-text entity column both give the empty string.
    return select.step() && select.columnType(0) == SQLiteType::Text ? select.columnText(0) : std::string();
}

void NSPersistentStore::loadAttributes(NSManagedObject& object) {
    SQLiteStatement select = db_->prepare("SELECT name, value FROM attribute WHERE object = ?1");
    select.bind(1, object.storeIdentifier());
    // Counts rows with an unknown attribute name, a column of the wrong kind or a value the
    // attribute rejects. All of these produce a single log line.
    size_t skipped = 0;
    while (select.step()) {
        Ref<NSString> name = NSString::fromUTF8(select.columnText(0));
        Ref<NSAttributeDescription> attribute = object.entity()->attributeNamed(name);
        // attribute is null for a name the model does not have. value then stays nil, and the
        // !value test short-circuits before attribute is dereferenced.
        Id value = attribute ? readAttribute(select, 1, attribute->attributeType()) : nullptr;
        if (!value || !attribute->acceptsValue(value)) {
            ++skipped;
            continue;
        }
        object.setStoredValue(name->utf8(), value);
    }
    // Skipped rows and step failures are only logged. The object keeps every value that was set
    // before the problem.
    if (skipped || select.failed()) {
        NSLog("The store %@ holds values of an object of %@ that could not be read; they were left out", url_->path(),
              object.entity()->name());
    }
}

std::vector<int64_t> NSPersistentStore::destinationsOf(int64_t identifier, const Ref<NSString>& relationship) {
    std::vector<int64_t> destinations;
    SQLiteStatement select =
        db_->prepare("SELECT destination FROM relationship WHERE source = ?1 AND name = ?2 ORDER BY position");
    // A nil name is bound the same way as in objectIdentifiersOfEntity. Ordering by position
    // restores the order in which saveObjects wrote the links.
    select.bind(1, identifier).bind(2, std::string_view(relationship ? relationship->utf8() : std::string()));
    while (select.step()) {
        // A failed step simply ends the loop and returns the destinations read so far.
        if (select.columnType(0) == SQLiteType::Integer) destinations.push_back(select.columnInteger(0));
    }
    return destinations;
}
