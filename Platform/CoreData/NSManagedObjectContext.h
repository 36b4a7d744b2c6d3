#pragma once
// The objects that an application works on: new objects are inserted into a context, and save writes
// every new and changed object to the coordinator's store in one transaction. Objects read from the store
// stay the same objects for as long as the context lives.

#include <map>
#include <vector>

#include "Platform/CoreData/CoreDataFwd.h"
#include "Platform/Foundation/NSObject.h"

class NSManagedObjectContext : public NSObject {
    K_CLASS(NSManagedObjectContext, NSObject)

    static Ref<NSManagedObjectContext> context();
    ~NSManagedObjectContext() override;

    const Ref<NSPersistentStoreCoordinator>& persistentStoreCoordinator() const { return coordinator_; }
    void setPersistentStoreCoordinator(const Ref<NSPersistentStoreCoordinator>& coordinator) { coordinator_ = coordinator; }

    // Raises NSInvalidArgumentException for an object of another context.
    void insertObject(const Ref<NSManagedObject>& object);
    // The objects inserted since the last save, in the order of insertion.
    Ref<NSArray> insertedObjects() const;
    bool hasChanges() const { return !inserted_.empty() || !updated_.empty(); }
    // Writes the new and changed objects to the store in one transaction: all of them, or none with the
    // error (no store, the database refused).
    bool save(Ref<NSError>* error);
    // The saved objects of the request's entity, then those inserted since; nil with an error when there is
    // no store or the entity is not the model's.
    Ref<NSArray> executeFetchRequest(const Ref<NSFetchRequest>& request, Ref<NSError>* error);

    // For the objects: a saved object changed; a relationship of a saved object is read.
    void objectDidChange(NSManagedObject& object);
    Id relatedObjects(const NSManagedObject& object, const Ref<NSString>& relationship);
    // The object of that store identifier and entity, made once (nil for an unknown entity).
    Ref<NSManagedObject> registeredObject(int64_t identifier, const Ref<NSString>& entityName);

protected:
    NSManagedObjectContext() = default;

private:
    Ref<NSPersistentStoreCoordinator> coordinator_;
    std::vector<Ref<NSManagedObject>> inserted_;
    std::vector<Ref<NSManagedObject>> updated_;
    std::map<int64_t, Ref<NSManagedObject>> registered_;
};
