#include "Platform/CoreData/NSManagedObjectContext.h"

#include <algorithm>

#include "Platform/CoreData/CoreDataErrors.h"
#include "Platform/CoreData/NSEntityDescription.h"
#include "Platform/CoreData/NSFetchRequest.h"
#include "Platform/CoreData/NSManagedObject.h"
#include "Platform/CoreData/NSManagedObjectModel.h"
#include "Platform/CoreData/NSPersistentStore.h"
#include "Platform/CoreData/NSPersistentStoreCoordinator.h"
#include "Platform/CoreData/NSRelationshipDescription.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(NSManagedObjectContext)

namespace {

const Ref<NSPersistentStore>& storeOf(const Ref<NSPersistentStoreCoordinator>& coordinator) {
    static const Ref<NSPersistentStore> none;
    return coordinator ? coordinator->persistentStore() : none;
}

}  // namespace

Ref<NSManagedObjectContext> NSManagedObjectContext::context() { return make<NSManagedObjectContext>(); }

NSManagedObjectContext::~NSManagedObjectContext() {
    // Related objects hold each other; their values go with the context, as faults.
    for (const auto* list : {&inserted_, &updated_}) {
        for (const auto& object : *list) object->clearValues();
    }
    for (const auto& [identifier, object] : registered_) object->clearValues();
}

void NSManagedObjectContext::insertObject(const Ref<NSManagedObject>& object) {
    if (!object) return;
    Ref<NSManagedObjectContext> owner = object->managedObjectContext();
    if (owner.get() == this) return;
    if (owner || object->storeIdentifier()) {
        throw NSException(NSInvalidArgumentException, std::string("An object of another context cannot be inserted"));
    }
    object->setContext(weakSelf<NSManagedObjectContext>());
    inserted_.push_back(object);
}

Ref<NSArray> NSManagedObjectContext::insertedObjects() const {
    auto objects = NSMutableArray::array();
    for (const auto& object : inserted_) objects->addObject(object);
    return objects;
}

void NSManagedObjectContext::objectDidChange(NSManagedObject& object) {
    if (!object.storeIdentifier()) return;
    auto it = registered_.find(object.storeIdentifier());
    if (it == registered_.end() || it->second.get() != &object) return;
    if (std::find(updated_.begin(), updated_.end(), it->second) == updated_.end()) updated_.push_back(it->second);
}

bool NSManagedObjectContext::save(Ref<NSError>* error) {
    if (!hasChanges()) return true;
    const Ref<NSPersistentStore>& store = storeOf(coordinator_);
    if (!store) {
        if (error) *error = NSCoreDataError(NSPersistentStoreSaveError, ns("The context has no store to save to"));
        return false;
    }
    if (!store->saveObjects(inserted_, updated_, error)) return false;
    for (const auto& object : inserted_) registered_[object->storeIdentifier()] = object;
    inserted_.clear();
    updated_.clear();
    return true;
}

Ref<NSArray> NSManagedObjectContext::executeFetchRequest(const Ref<NSFetchRequest>& request, Ref<NSError>* error) {
    const Ref<NSPersistentStore>& store = storeOf(coordinator_);
    Ref<NSString> name = request ? request->entityName() : nullptr;
    if (!store || !coordinator_->managedObjectModel()->entityNamed(name)) {
        if (error) {
            *error = NSCoreDataError(NSPersistentStoreOpenError,
                                     NSString::stringWithFormat("No store holds objects of the entity %@", name));
        }
        return nullptr;
    }
    Ref<NSError> readError;
    std::vector<int64_t> identifiers = store->objectIdentifiersOfEntity(name, &readError);
    if (readError) {
        if (error) *error = readError;
        return nullptr;
    }
    auto objects = NSMutableArray::array();
    for (int64_t identifier : identifiers) {
        if (auto object = registeredObject(identifier, name)) objects->addObject(object);
    }
    for (const auto& object : inserted_) {
        if (object->entity()->name()->isEqualToString(name)) objects->addObject(object);
    }
    return objects;
}

Ref<NSManagedObject> NSManagedObjectContext::registeredObject(int64_t identifier, const Ref<NSString>& entityName) {
    auto it = registered_.find(identifier);
    if (it != registered_.end()) {
        return it->second->entity()->name()->isEqualToString(entityName) ? it->second : nullptr;
    }
    const Ref<NSPersistentStore>& store = storeOf(coordinator_);
    Ref<NSEntityDescription> entity = store ? coordinator_->managedObjectModel()->entityNamed(entityName) : nullptr;
    if (!entity) return nullptr;
    auto object = NSManagedObject::objectWithEntityInsertIntoManagedObjectContext(entity, nullptr);
    object->setContext(weakSelf<NSManagedObjectContext>());
    object->setStoreIdentifier(identifier);
    store->loadAttributes(*object);
    for (const auto& [name, relationship] : *entity->relationshipsByName()) {
        object->setRelationshipFault(as<NSString>(name)->utf8());
    }
    registered_[identifier] = object;
    return object;
}

Id NSManagedObjectContext::relatedObjects(const NSManagedObject& object, const Ref<NSString>& relationshipName) {
    const Ref<NSPersistentStore>& store = storeOf(coordinator_);
    Ref<NSRelationshipDescription> relationship = object.entity()->relationshipNamed(relationshipName);
    Ref<NSEntityDescription> destination = relationship ? relationship->destinationEntity() : nullptr;
    if (!store || !destination || !object.storeIdentifier()) return nullptr;
    auto related = NSMutableSet::set();
    for (int64_t identifier : store->destinationsOf(object.storeIdentifier(), relationshipName)) {
        if (store->entityNameOfObject(identifier) != destination->name()->utf8()) continue;
        if (auto found = registeredObject(identifier, destination->name())) related->addObject(found);
    }
    if (relationship->isToMany()) return related;
    return related->anyObject();
}
