/*
 * Builds a coordinator around one model and lets it open at most one SQLite store for that model.
 * The store is kept so that later calls can reach it through persistentStore. Opening is handed to
 * NSPersistentStore::storeWithURLModel, which fills the error on its own failures.
 */
#include "Platform/CoreData/NSPersistentStoreCoordinator.h"

#include "Platform/CoreData/CoreDataErrors.h"
#include "Platform/CoreData/NSManagedObjectModel.h"
#include "Platform/CoreData/NSPersistentStore.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSString.h"

const Ref<NSString> NSSQLiteStoreType = ns("SQLite");

K_DEFINE_CLASS(NSPersistentStoreCoordinator)

Ref<NSPersistentStoreCoordinator> NSPersistentStoreCoordinator::coordinatorWithManagedObjectModel(
    const Ref<NSManagedObjectModel>& model) {
    // A null model throws instead of returning nil, because every store opened later is checked
    // against this model.
    if (!model) throw NSException(NSInvalidArgumentException, std::string("A coordinator needs a model"));
    auto coordinator = make<NSPersistentStoreCoordinator>();
    coordinator->model_ = model;
    return coordinator;
}

Ref<NSPersistentStore> NSPersistentStoreCoordinator::addPersistentStoreWithType(const Ref<NSString>& storeType,
                                                                                const Ref<NSString>&,
                                                                                const Ref<NSURL>& url,
                                                                                const Ref<NSDictionary>&,
                                                                                Ref<NSError>* error) {
    // The type is checked before the second-store check, so a wrong type is the error reported
    // even when a store is already open.
    if (!storeType || !storeType->isEqualToString(NSSQLiteStoreType)) {
        if (error) *error = NSCoreDataError(NSPersistentStoreInvalidTypeError, NSString::stringWithFormat("No store of the type %@", storeType));
        return nullptr;
    }
    // A coordinator holds a single store, so a second add fails with the same error code as a
    // wrong type, even for the same URL.
    if (store_) {
        if (error) *error = NSCoreDataError(NSPersistentStoreInvalidTypeError, ns("The coordinator has a store already"));
        return nullptr;
    }
    // store_ takes the result even when it is nil, so after a failed open the coordinator can try
    // again.
    store_ = NSPersistentStore::storeWithURLModel(url, model_, error);
    return store_;
}
