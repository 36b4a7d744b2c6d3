#pragma once
// Joins a model to its store: one SQLite store file per coordinator here.

#include "Platform/CoreData/CoreDataFwd.h"
#include "Platform/Foundation/NSObject.h"

extern const Ref<NSString> NSSQLiteStoreType;

class NSPersistentStoreCoordinator : public NSObject {
    K_CLASS(NSPersistentStoreCoordinator, NSObject)

    static Ref<NSPersistentStoreCoordinator> coordinatorWithManagedObjectModel(const Ref<NSManagedObjectModel>& model);

    const Ref<NSManagedObjectModel>& managedObjectModel() const { return model_; }
    // Opens (or makes) the store file. nil with an error for another type than NSSQLiteStoreType, a
    // second store, a file that cannot be read as a store (NSPersistentStoreOpenError) and a store made
    // for another model (NSPersistentStoreIncompatibleVersionHashError). Configuration and options are
    // not used.
    Ref<NSPersistentStore> addPersistentStoreWithType(const Ref<NSString>& storeType, const Ref<NSString>& configuration,
                                                      const Ref<NSURL>& url, const Ref<NSDictionary>& options,
                                                      Ref<NSError>* error);
    // nil until a store has been added.
    const Ref<NSPersistentStore>& persistentStore() const { return store_; }

protected:
    NSPersistentStoreCoordinator() = default;

private:
    Ref<NSManagedObjectModel> model_;
    Ref<NSPersistentStore> store_;
};
