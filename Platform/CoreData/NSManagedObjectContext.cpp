// The context's changes: inserting objects, noting changed ones, and saving both to the store.
#include "Platform/CoreData/NSManagedObjectContext.h"

#include <algorithm>

#include "Platform/CoreData/CoreDataErrors.h"
#include "Platform/CoreData/NSManagedObject.h"
#include "Platform/CoreData/NSManagedObjectContextPrivate.h"
#include "Platform/CoreData/NSPersistentStore.h"
#include "Platform/CoreData/NSPersistentStoreCoordinator.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(NSManagedObjectContext)

namespace managed_object_context {

// The function returns a reference, so without a coordinator it hands back a function-level static
// nil; a temporary would dangle in callers that bind the result to a const reference.
const Ref<NSPersistentStore>& storeOf(const Ref<NSPersistentStoreCoordinator>& coordinator) {
    static const Ref<NSPersistentStore> none;
    return coordinator ? coordinator->persistentStore() : none;
}

}  // namespace managed_object_context

using managed_object_context::storeOf;

Ref<NSManagedObjectContext> NSManagedObjectContext::context() { return make<NSManagedObjectContext>(); }

NSManagedObjectContext::~NSManagedObjectContext() {
    // Related objects hold each other; their values go with the context, as faults.
    for (const auto* list : {&inserted_, &updated_}) {
        for (const auto& object : *list) object->clearValues();
    }
    // Saved objects read from the store are emptied too; an object that is also in inserted_ or
    // updated_ is simply cleared again, which changes nothing more.
    for (const auto& [identifier, object] : registered_) object->clearValues();
}

void NSManagedObjectContext::insertObject(const Ref<NSManagedObject>& object) {
    if (!object) return;
    Ref<NSManagedObjectContext> owner = object->managedObjectContext();
    // Inserting an object again into its own context does nothing, so each object stays once in
    // inserted_.
    if (owner.get() == this) return;
    // An object that carries a store identifier is refused even when its own context is gone.
    if (owner || object->storeIdentifier()) {
        throw NSException(NSInvalidArgumentException, std::string("An object of another context cannot be inserted"));
    }
    // The reference is weak, so the object does not keep the context alive; the context holds the
    // object through inserted_.
    object->setContext(weakSelf<NSManagedObjectContext>());
    inserted_.push_back(object);
}

Ref<NSArray> NSManagedObjectContext::insertedObjects() const {
    auto objects = NSMutableArray::array();
    for (const auto& object : inserted_) objects->addObject(object);
    return objects;
}

void NSManagedObjectContext::objectDidChange(NSManagedObject& object) {
    // Unsaved objects are not tracked here, because save writes them from inserted_ anyway.
    if (!object.storeIdentifier()) return;
    auto it = registered_.find(object.storeIdentifier());
    // The pointer check ignores an object that only shares the identifier of the registered one.
    if (it == registered_.end() || it->second.get() != &object) return;
    if (std::find(updated_.begin(), updated_.end(), it->second) == updated_.end()) updated_.push_back(it->second);
}

bool NSManagedObjectContext::save(Ref<NSError>* error) {
    // With nothing to save, this succeeds even when there is no store.
    if (!hasChanges()) return true;
    const Ref<NSPersistentStore>& store = storeOf(coordinator_);
    if (!store) {
        if (error) *error = NSCoreDataError(NSPersistentStoreSaveError, ns("The context has no store to save to"));
        return false;
    }
    // On failure inserted_ and updated_ are kept, so a later save offers the same objects again.
    if (!store->saveObjects(inserted_, updated_, error)) return false;
    // Each new object is registered under the identifier it carries after saveObjects, so later
    // fetches and relationship reads give this same object.
    for (const auto& object : inserted_) registered_[object->storeIdentifier()] = object;
    inserted_.clear();
    updated_.clear();
    return true;
}
