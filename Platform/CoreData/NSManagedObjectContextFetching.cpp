// The context's reads: fetching the objects of an entity, and the objects that a relationship links to,
// each saved object made once and kept for as long as the context lives.
#include "Platform/CoreData/NSManagedObjectContext.h"

#include "Platform/CoreData/CoreDataErrors.h"
#include "Platform/CoreData/NSEntityDescription.h"
#include "Platform/CoreData/NSFetchRequest.h"
#include "Platform/CoreData/NSManagedObject.h"
#include "Platform/CoreData/NSManagedObjectContextPrivate.h"
#include "Platform/CoreData/NSManagedObjectModel.h"
#include "Platform/CoreData/NSPersistentStore.h"
#include "Platform/CoreData/NSPersistentStoreCoordinator.h"
#include "Platform/CoreData/NSRelationshipDescription.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSString.h"

using managed_object_context::storeOf;

Ref<NSArray> NSManagedObjectContext::executeFetchRequest(const Ref<NSFetchRequest>& request, Ref<NSError>* error) {
    const Ref<NSPersistentStore>& store = storeOf(coordinator_);
    Ref<NSString> name = request ? request->entityName() : nullptr;
    // A nil request gives a nil name, which entityNamed answers with nil. coordinator_ cannot be
    // nil once the store is non-nil, because storeOf gives nil without a coordinator.
    if (!store || !coordinator_->managedObjectModel()->entityNamed(name)) {
        if (error) {
            *error = NSCoreDataError(NSPersistentStoreOpenError,
                                     NSString::stringWithFormat("No store holds objects of the entity %@", name));
        }
        return nullptr;
    }
    // A local error lets a failed read be noticed even when the caller passes no error pointer.
    Ref<NSError> readError;
    std::vector<int64_t> identifiers = store->objectIdentifiersOfEntity(name, &readError);
    if (readError) {
        if (error) *error = readError;
        return nullptr;
    }
    auto objects = NSMutableArray::array();
    for (int64_t identifier : identifiers) {
        // An identifier already registered under another entity yields nil and is left out.
        if (auto object = registeredObject(identifier, name)) objects->addObject(object);
    }
    // New objects follow the saved ones in insertion order. Once saved they move from inserted_ to
    // registered_, so none appears twice.
    for (const auto& object : inserted_) {
        if (object->entity()->name()->isEqualToString(name)) objects->addObject(object);
    }
    return objects;
}

Ref<NSManagedObject> NSManagedObjectContext::registeredObject(int64_t identifier, const Ref<NSString>& entityName) {
    auto it = registered_.find(identifier);
    if (it != registered_.end()) {
        // A known identifier is answered with its one object, or with nil when that object is of
        // another entity, and never with a second object.
        return it->second->entity()->name()->isEqualToString(entityName) ? it->second : nullptr;
    }
    const Ref<NSPersistentStore>& store = storeOf(coordinator_);
    Ref<NSEntityDescription> entity = store ? coordinator_->managedObjectModel()->entityNamed(entityName) : nullptr;
    if (!entity) return nullptr;
    // The object is made with a nil context so that it does not go into inserted_ as a new object;
    // the context is then set directly.
    auto object = NSManagedObject::objectWithEntityInsertIntoManagedObjectContext(entity, nullptr);
    object->setContext(weakSelf<NSManagedObjectContext>());
    // The identifier is set before loadAttributes, which is given only the object.
    object->setStoreIdentifier(identifier);
    store->loadAttributes(*object);
    // Every relationship starts as a fault, to be read through relatedObjects when it is first
    // asked for.
    for (const auto& [name, relationship] : *entity->relationshipsByName()) {
        object->setRelationshipFault(as<NSString>(name)->utf8());
    }
    // The object is kept for the context's life, so later fetches and relationship reads give this
    // same object.
    registered_[identifier] = object;
    return object;
}

Id NSManagedObjectContext::relatedObjects(const NSManagedObject& object, const Ref<NSString>& relationshipName) {
    const Ref<NSPersistentStore>& store = storeOf(coordinator_);
    Ref<NSRelationshipDescription> relationship = object.entity()->relationshipNamed(relationshipName);
    Ref<NSEntityDescription> destination = relationship ? relationship->destinationEntity() : nullptr;
    // An unsaved object, an unknown relationship or one without a destination entity gives nil.
    if (!store || !destination || !object.storeIdentifier()) return nullptr;
    auto related = NSMutableSet::set();
    for (int64_t identifier : store->destinationsOf(object.storeIdentifier(), relationshipName)) {
        // Rows that point at an object of another entity are skipped.
        if (store->entityNameOfObject(identifier) != destination->name()->utf8()) continue;
        if (auto found = registeredObject(identifier, destination->name())) related->addObject(found);
    }
    // A to-many relationship gives the set, empty when nothing matched; a to-one relationship
    // gives one of its members, or nil when the set is empty.
    if (relationship->isToMany()) return related;
    return related->anyObject();
}
