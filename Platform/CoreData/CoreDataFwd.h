#pragma once
// The names of the object store's classes without their definitions, for headers that only hold or pass
// its objects.

#include "Platform/Foundation/FoundationFwd.h"

class NSAttributeDescription;
class NSEntityDescription;
class NSFetchRequest;
class NSManagedObject;
class NSManagedObjectContext;
class NSManagedObjectModel;
class NSPersistentStore;
class NSPersistentStoreCoordinator;
class NSPropertyDescription;
class NSRelationshipDescription;
