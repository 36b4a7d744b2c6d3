/*
 * Defines where the application's SQLite stores are kept in its home, registers the object store's
 * classes and keeps that place in one call, and builds the store's errors in NSCocoaErrorDomain.
 */
#include "Platform/CoreData/CoreDataClasses.h"

#include "Platform/CoreData/CoreDataErrors.h"
#include "Platform/CoreData/NSAttributeDescription.h"
#include "Platform/CoreData/NSEntityDescription.h"
#include "Platform/CoreData/NSFetchRequest.h"
#include "Platform/CoreData/NSManagedObject.h"
#include "Platform/CoreData/NSManagedObjectContext.h"
#include "Platform/CoreData/NSManagedObjectModel.h"
#include "Platform/CoreData/NSPersistentStore.h"
#include "Platform/CoreData/NSPersistentStoreCoordinator.h"
#include "Platform/CoreData/NSRelationshipDescription.h"
#include "Platform/Foundation/NSError.h"

// One pattern covers the store of any name. The header declares this object extern, so every
// program that includes it refers to this single definition.
constexpr ApplicationHome::KeptPlace kDocumentsSQLiteStores("Documents/*.sqlite");

void registerCoreDataClasses() {
    registerClasses<NSPropertyDescription, NSAttributeDescription, NSRelationshipDescription, NSEntityDescription,
                    NSManagedObjectModel, NSManagedObject, NSManagedObjectContext, NSPersistentStoreCoordinator,
                    NSPersistentStore, NSFetchRequest>();
    // Doing this alongside class registration means that any program able to write a store also
    // keeps its place. A second call keeps nothing new.
    kDocumentsSQLiteStores.keep();
}

// The description travels in the user info built by userInfoWithDescription. The code is one of
// CoreDataErrors.h's, such as NSPersistentStoreSaveError, 134030.
Ref<NSError> NSCoreDataError(NSInteger code, const Ref<NSString>& description) {
    return NSError::errorWithDomain(NSCocoaErrorDomain, code, NSError::userInfoWithDescription(description));
}
