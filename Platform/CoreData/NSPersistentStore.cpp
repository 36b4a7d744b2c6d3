#include "Platform/CoreData/NSPersistentStore.h"

#include <map>

#include "Platform/CoreData/CoreDataErrors.h"
#include "Platform/CoreData/NSAttributeDescription.h"
#include "Platform/CoreData/NSEntityDescription.h"
#include "Platform/CoreData/NSManagedObject.h"
#include "Platform/CoreData/NSManagedObjectModel.h"
#include "Platform/CoreData/NSPersistentStoreCoordinator.h"
#include "Platform/CoreData/NSRelationshipDescription.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/SQLite/SQLiteDatabase.h"

K_DEFINE_CLASS(NSPersistentStore)

namespace {

Ref<NSPersistentStore> refuse(Ref<NSError>* error, NSInteger code, const Ref<NSString>& description) {
    if (error) *error = NSCoreDataError(code, description);
    return nullptr;
}

// Binds an attribute's value by the attribute's type.
void bindAttribute(SQLiteStatement& statement, int index, NSAttributeType type, const Id& value) {
    switch (type) {
        case NSInteger16AttributeType:
        case NSInteger32AttributeType:
        case NSInteger64AttributeType:
            statement.bind(index, static_cast<int64_t>(as<NSNumber>(value)->longLongValue()));
            break;
        case NSBooleanAttributeType: statement.bind(index, static_cast<int64_t>(as<NSNumber>(value)->boolValue())); break;
        case NSDecimalAttributeType:
        case NSDoubleAttributeType:
        case NSFloatAttributeType: statement.bind(index, as<NSNumber>(value)->doubleValue()); break;
        case NSStringAttributeType: statement.bind(index, std::string_view(as<NSString>(value)->utf8())); break;
        case NSDateAttributeType: statement.bind(index, as<NSDate>(value)->timeIntervalSince1970()); break;
        case NSBinaryDataAttributeType: statement.bindBlob(index, as<NSData>(value)->vector()); break;
        default: statement.bindNull(index); break;
    }
}

// The value of a column read for an attribute of that type; nil when the column holds another kind.
Id readAttribute(const SQLiteStatement& statement, int column, NSAttributeType type) {
    SQLiteType stored = statement.columnType(column);
    bool number = stored == SQLiteType::Integer || stored == SQLiteType::Real;
    switch (type) {
        case NSInteger16AttributeType:
        case NSInteger32AttributeType:
        case NSInteger64AttributeType:
            return stored == SQLiteType::Integer ? Id(NSNumber::numberWithLongLong(statement.columnInteger(column))) : nullptr;
        case NSBooleanAttributeType:
            return stored == SQLiteType::Integer ? Id(NSNumber::numberWithBool(statement.columnInteger(column) != 0)) : nullptr;
        case NSDecimalAttributeType:
        case NSDoubleAttributeType:
        case NSFloatAttributeType: return number ? Id(NSNumber::numberWithDouble(statement.columnReal(column))) : nullptr;
        case NSStringAttributeType:
            return stored == SQLiteType::Text ? Id(NSString::fromUTF8(statement.columnText(column))) : nullptr;
        case NSDateAttributeType:
            return number ? Id(NSDate::dateWithTimeIntervalSince1970(statement.columnReal(column))) : nullptr;
        case NSBinaryDataAttributeType:
            return stored == SQLiteType::Blob ? Id(NSData::dataWithVector(statement.columnBlob(column))) : nullptr;
        default: return nullptr;
    }
}

}  // namespace

Ref<NSPersistentStore> NSPersistentStore::storeWithURLModel(const Ref<NSURL>& url, const Ref<NSManagedObjectModel>& model,
                                                            Ref<NSError>* error) {
    if (!url || !url->isFileURL() || !model) return refuse(error, NSPersistentStoreOpenError, ns("A store needs a file URL"));
    std::string reason;
    auto db = SQLiteDatabase::open(url->path()->utf8(), &reason);
    if (db && !db->execute("CREATE TABLE IF NOT EXISTS metadata(key TEXT PRIMARY KEY, value BLOB NOT NULL);"
                           "CREATE TABLE IF NOT EXISTS object(id INTEGER PRIMARY KEY AUTOINCREMENT, entity TEXT NOT NULL);"
                           "CREATE TABLE IF NOT EXISTS attribute(object INTEGER NOT NULL, name TEXT NOT NULL, value, "
                           "PRIMARY KEY(object, name));"
                           "CREATE TABLE IF NOT EXISTS relationship(source INTEGER NOT NULL, name TEXT NOT NULL, "
                           "destination INTEGER NOT NULL, position INTEGER NOT NULL);")) {
        reason = db->errorMessage();
        db.reset();
    }
    if (!db) {
        return refuse(error, NSPersistentStoreOpenError,
                      NSString::stringWithFormat("The store %@ cannot be opened: %s", url->path(), reason.c_str()));
    }

    // The model the store was made for, in its canonical form.
    Ref<NSDictionary> canonical = model->canonicalDescription();
    SQLiteStatement read = db->prepare("SELECT value FROM metadata WHERE key = ?1");
    read.bind(1, std::string_view("model"));
    if (read.step()) {
        Id stored = NSPropertyListSerialization::propertyListWithData(NSData::dataWithVector(read.columnBlob(0)),
                                                                      NSPropertyListImmutable, nullptr, nullptr);
        if (!canonical->isEqual(stored)) {
            return refuse(error, NSPersistentStoreIncompatibleVersionHashError,
                          NSString::stringWithFormat("The store %@ was made for another model", url->path()));
        }
    } else {
        SQLiteStatement count = db->prepare("SELECT count(*) FROM object");
        Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList(canonical, NSPropertyListBinaryFormat_v1_0, nullptr);
        if (read.failed() || !count.step() || count.columnInteger(0) != 0) {
            return refuse(error, read.failed() || count.failed() ? NSPersistentStoreOpenError : NSPersistentStoreIncompatibleVersionHashError,
                          NSString::stringWithFormat("The store %@ was made for another model", url->path()));
        }
        if (!data || !db->prepare("INSERT INTO metadata(key, value) VALUES(?1, ?2)")
                          .bind(1, std::string_view("model"))
                          .bindBlob(2, data->vector())
                          .run()) {
            return refuse(error, NSPersistentStoreOpenError,
                          NSString::stringWithFormat("The store %@ cannot be written: %s", url->path(), db->errorMessage().c_str()));
        }
    }
    auto store = make<NSPersistentStore>();
    store->url_ = url;
    store->model_ = model;
    store->db_ = std::move(db);
    return store;
}

NSPersistentStore::~NSPersistentStore() = default;

Ref<NSString> NSPersistentStore::type() const { return NSSQLiteStoreType; }

bool NSPersistentStore::saveObjects(const std::vector<Ref<NSManagedObject>>& inserted,
                                    const std::vector<Ref<NSManagedObject>>& updated, Ref<NSError>* error) {
    auto abandon = [&](const Ref<NSString>& why) {
        db_->rollback();
        if (error) *error = NSCoreDataError(NSPersistentStoreSaveError, why);
        return false;
    };
    if (!db_->begin()) return abandon(NSString::fromUTF8("The store cannot be written: " + db_->errorMessage()));
    // Identifiers take effect once the transaction has committed.
    std::map<const NSManagedObject*, int64_t> newIdentifiers;
    for (const auto& object : inserted) {
        if (!db_->prepare("INSERT INTO object(entity) VALUES(?1)").bind(1, std::string_view(object->entity()->name()->utf8())).run()) {
            return abandon(NSString::fromUTF8("The store cannot be written: " + db_->errorMessage()));
        }
        newIdentifiers[object.get()] = db_->lastInsertRowID();
    }
    auto identifierOf = [&](const NSManagedObject* object) {
        auto it = newIdentifiers.find(object);
        return it != newIdentifiers.end() ? it->second : object->storeIdentifier();
    };
    for (const auto* list : {&inserted, &updated}) {
        for (const auto& object : *list) {
            auto identifier = identifierOf(object.get());
            const Ref<NSEntityDescription>& entity = object->entity();
            if (!db_->prepare("DELETE FROM attribute WHERE object = ?1").bind(1, identifier).run()) {
                return abandon(NSString::fromUTF8("The store cannot be written: " + db_->errorMessage()));
            }
            for (const auto& [name, value] : object->values()) {
                Ref<NSAttributeDescription> attribute = entity->attributeNamed(NSString::fromUTF8(name));
                if (!attribute || !value) continue;
                SQLiteStatement insert = db_->prepare("INSERT INTO attribute(object, name, value) VALUES(?1, ?2, ?3)");
                insert.bind(1, identifier).bind(2, std::string_view(name));
                bindAttribute(insert, 3, attribute->attributeType(), value);
                if (!insert.run()) return abandon(NSString::fromUTF8("The store cannot be written: " + db_->errorMessage()));
            }
            for (const auto& [nameObject, description] : *entity->relationshipsByName()) {
                const std::string& name = as<NSString>(nameObject)->utf8();
                auto it = object->values().find(name);
                if (it == object->values().end()) continue;  // not changed since it was read
                if (!db_->prepare("DELETE FROM relationship WHERE source = ?1 AND name = ?2")
                         .bind(1, identifier)
                         .bind(2, std::string_view(name))
                         .run()) {
                    return abandon(NSString::fromUTF8("The store cannot be written: " + db_->errorMessage()));
                }
                Ref<NSArray> destinations = as<NSSet>(it->second) ? as<NSSet>(it->second)->allObjects()
                                                                   : NSArray::arrayWithObject(it->second);
                int64_t position = 0;
                for (const Id& destination : *destinations) {
                    auto related = as<NSManagedObject>(destination);
                    int64_t target = related ? identifierOf(related.get()) : 0;
                    if (!target) {
                        return abandon(NSString::stringWithFormat("An object related by %@.%@ is not saved with it",
                                                                  entity->name(), nameObject));
                    }
                    if (!db_->prepare("INSERT INTO relationship(source, name, destination, position) VALUES(?1, ?2, ?3, ?4)")
                             .bind(1, identifier)
                             .bind(2, std::string_view(name))
                             .bind(3, target)
                             .bind(4, position++)
                             .run()) {
                        return abandon(NSString::fromUTF8("The store cannot be written: " + db_->errorMessage()));
                    }
                }
            }
        }
    }
    if (!db_->commit()) return abandon(NSString::fromUTF8("The store cannot be written: " + db_->errorMessage()));
    for (const auto& object : inserted) object->setStoreIdentifier(newIdentifiers[object.get()]);
    return true;
}

std::vector<int64_t> NSPersistentStore::objectIdentifiersOfEntity(const Ref<NSString>& entityName, Ref<NSError>* error) {
    std::vector<int64_t> identifiers;
    SQLiteStatement select = db_->prepare("SELECT id FROM object WHERE entity = ?1 ORDER BY id");
    select.bind(1, std::string_view(entityName ? entityName->utf8() : std::string()));
    while (select.step()) {
        if (select.columnType(0) == SQLiteType::Integer && select.columnInteger(0) > 0) {
            identifiers.push_back(select.columnInteger(0));
        }
    }
    if (select.failed() && error) {
        *error = NSCoreDataError(NSPersistentStoreOpenError,
                                 NSString::fromUTF8("The store cannot be read: " + db_->errorMessage()));
    }
    return identifiers;
}

std::string NSPersistentStore::entityNameOfObject(int64_t identifier) {
    SQLiteStatement select = db_->prepare("SELECT entity FROM object WHERE id = ?1");
    select.bind(1, identifier);
    return select.step() && select.columnType(0) == SQLiteType::Text ? select.columnText(0) : std::string();
}

void NSPersistentStore::loadAttributes(NSManagedObject& object) {
    SQLiteStatement select = db_->prepare("SELECT name, value FROM attribute WHERE object = ?1");
    select.bind(1, object.storeIdentifier());
    size_t skipped = 0;
    while (select.step()) {
        Ref<NSString> name = NSString::fromUTF8(select.columnText(0));
        Ref<NSAttributeDescription> attribute = object.entity()->attributeNamed(name);
        Id value = attribute ? readAttribute(select, 1, attribute->attributeType()) : nullptr;
        if (!value || !attribute->acceptsValue(value)) {
            ++skipped;
            continue;
        }
        object.setStoredValue(name->utf8(), value);
    }
    if (skipped || select.failed()) {
        NSLog("The store %@ holds values of an object of %@ that could not be read; they were left out", url_->path(),
              object.entity()->name());
    }
}

std::vector<int64_t> NSPersistentStore::destinationsOf(int64_t identifier, const Ref<NSString>& relationship) {
    std::vector<int64_t> destinations;
    SQLiteStatement select =
        db_->prepare("SELECT destination FROM relationship WHERE source = ?1 AND name = ?2 ORDER BY position");
    select.bind(1, identifier).bind(2, std::string_view(relationship ? relationship->utf8() : std::string()));
    while (select.step()) {
        if (select.columnType(0) == SQLiteType::Integer) destinations.push_back(select.columnInteger(0));
    }
    return destinations;
}
