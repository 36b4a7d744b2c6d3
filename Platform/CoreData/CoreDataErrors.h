#pragma once
// The codes of the object store's errors (domain NSCocoaErrorDomain).

#include "Platform/Foundation/NSObject.h"

enum : NSInteger {
    NSFileReadCorruptFileError = 259,             // a model file that is not of the model form
    NSManagedObjectValidationError = 1550,        // a value of the wrong type, a key the entity lacks
    NSPersistentStoreInvalidTypeError = 134000,   // a store type other than NSSQLiteStoreType
    NSPersistentStoreSaveError = 134030,          // the database refused a save
    NSPersistentStoreOpenError = 134080,          // the file cannot be read as a store
    NSPersistentStoreIncompatibleVersionHashError = 134100,  // the store was made for another model
};

// An NSCocoaErrorDomain error with the code and description.
Ref<NSError> NSCoreDataError(NSInteger code, const Ref<NSString>& description);
