// Writing the context's new and changed objects to the store in one transaction.
#include <map>

#include "Platform/CoreData/CoreDataErrors.h"
#include "Platform/CoreData/NSAttributeDescription.h"
#include "Platform/CoreData/NSEntityDescription.h"
#include "Platform/CoreData/NSManagedObject.h"
#include "Platform/CoreData/NSPersistentStore.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/SQLite/SQLiteDatabase.h"

namespace {

// Binds an attribute's value by the attribute's type.
void bindAttribute(SQLiteStatement& statement, int index, NSAttributeType type, const Id& value) {
    // Mirrors readAttribute: integers and booleans are written as 64-bit integers, floating types
    // and dates as reals, strings as UTF-8 text and data as a blob. The value is expected to be of
    // the class that its type reads back as.
    switch (type) {
        case NSInteger16AttributeType:
        case NSInteger32AttributeType:
        case NSInteger64AttributeType:
            statement.bind(index, static_cast<int64_t>(as<NSNumber>(value)->longLongValue()));
            break;
        // YES is written as 1 and NO as 0.
        case NSBooleanAttributeType: statement.bind(index, static_cast<int64_t>(as<NSNumber>(value)->boolValue())); break;
        case NSDecimalAttributeType:
        case NSDoubleAttributeType:
        case NSFloatAttributeType: statement.bind(index, as<NSNumber>(value)->doubleValue()); break;
        case NSStringAttributeType: statement.bind(index, std::string_view(as<NSString>(value)->utf8())); break;
        case NSDateAttributeType: statement.bind(index, as<NSDate>(value)->timeIntervalSince1970()); break;
        case NSBinaryDataAttributeType: statement.bindBlob(index, as<NSData>(value)->vector()); break;
        // Any other type is written as NULL, which readAttribute never returns as a value.
        default: statement.bindNull(index); break;
    }
}

}  // namespace

bool NSPersistentStore::saveObjects(const std::vector<Ref<NSManagedObject>>& inserted,
                                    const std::vector<Ref<NSManagedObject>>& updated, Ref<NSError>* error) {
    // Every failure path goes through this lambda. It rolls back the transaction so nothing is
    // written, sets an NSPersistentStoreSaveError and returns false. It is also used when begin
    // itself fails.
    auto abandon = [&](const Ref<NSString>& why) {
        db_->rollback();
        if (error) *error = NSCoreDataError(NSPersistentStoreSaveError, why);
        return false;
    };
    if (!db_->begin()) return abandon(NSString::fromUTF8("The store cannot be written: " + db_->errorMessage()));
    // Identifiers take effect once the transaction has committed.
    std::map<const NSManagedObject*, int64_t> newIdentifiers;
    // All new objects get their rows before any attributes or links are written, so two new
    // objects can link to each other. For example, new A linked to new B finds B's id in
    // newIdentifiers even though B's attributes come later.
    for (const auto& object : inserted) {
        if (!db_->prepare("INSERT INTO object(entity) VALUES(?1)").bind(1, std::string_view(object->entity()->name()->utf8())).run()) {
            return abandon(NSString::fromUTF8("The store cannot be written: " + db_->errorMessage()));
        }
        // The id is kept in the map instead of being set on the object, so a rollback leaves new
        // objects without identifiers.
        newIdentifiers[object.get()] = db_->lastInsertRowID();
    }
    // New objects resolve through the map, and all others through their stored identifier.
    auto identifierOf = [&](const NSManagedObject* object) {
        auto it = newIdentifiers.find(object);
        return it != newIdentifiers.end() ? it->second : object->storeIdentifier();
    };
    // Inserted objects are written before updated ones, and both lists go through the same
    // attribute and relationship code.
    for (const auto* list : {&inserted, &updated}) {
        for (const auto& object : *list) {
            auto identifier = identifierOf(object.get());
            const Ref<NSEntityDescription>& entity = object->entity();
            // Attributes are rewritten in full: the old rows are deleted and every current value
            // is inserted, so an attribute that became nil ends up with no row.
            if (!db_->prepare("DELETE FROM attribute WHERE object = ?1").bind(1, identifier).run()) {
                return abandon(NSString::fromUTF8("The store cannot be written: " + db_->errorMessage()));
            }
            for (const auto& [name, value] : object->values()) {
                Ref<NSAttributeDescription> attribute = entity->attributeNamed(NSString::fromUTF8(name));
                // Relationship entries in values() are skipped here because they have no attribute
                // description. Nil values store no row.
                if (!attribute || !value) continue;
                SQLiteStatement insert = db_->prepare("INSERT INTO attribute(object, name, value) VALUES(?1, ?2, ?3)");
                insert.bind(1, identifier).bind(2, std::string_view(name));
                bindAttribute(insert, 3, attribute->attributeType(), value);
                if (!insert.run()) return abandon(NSString::fromUTF8("The store cannot be written: " + db_->errorMessage()));
            }
            // Only relationships present in values() are rewritten. An absent one keeps its stored
            // links.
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
                // A set's allObjects order becomes positions 0, 1, 2 and so on. Any other value is
                // treated as a single destination at position 0.
                Ref<NSArray> destinations = as<NSSet>(it->second) ? as<NSSet>(it->second)->allObjects()
                                                                   : NSArray::arrayWithObject(it->second);
                int64_t position = 0;
                for (const Id& destination : *destinations) {
                    auto related = as<NSManagedObject>(destination);
                    // target is 0 when the destination is not a managed object, or when it has no
                    // identifier from this save and no nonzero stored one. The whole save is then
                    // abandoned.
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
    // A failed commit also goes through the rollback.
    if (!db_->commit()) return abandon(NSString::fromUTF8("The store cannot be written: " + db_->errorMessage()));
    // Identifiers are handed out only after a successful commit, so a failed save leaves new
    // objects unchanged and ready to be saved again.
    for (const auto& object : inserted) object->setStoreIdentifier(newIdentifiers[object.get()]);
    return true;
}
