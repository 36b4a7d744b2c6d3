#pragma once
// The data-model component ("model"): the application's object store (the model merged from the main
// bundle's model files, a coordinator over one SQLite store in Documents named after
// "KAF.application.identifier", and one context), and the import of a nested dictionary, such as a
// server's JSON answer, into new objects.
//
// A store that cannot be opened (a file that is no store, or one made for another model) is moved aside
// with a log line and a new one started; only when that fails too does the assertion "Could not add
// persistent store (%@)" fail.

#include <vector>

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Platform/CoreData/CoreDataFwd.h"
#include "Platform/Foundation/NSString.h"

class KAFModel : public KAFContextComponent {
    K_CLASS(KAFModel, KAFContextComponent)

    static Ref<NSString> componentName() { return ns("model"); }
    void initWithContext(const Ref<KAFContext>& context) override;

    // A new object of the entity, filled from the dictionary and inserted into the context with every
    // object that its relationships hold (not saved). For each key: an attribute takes the value (the
    // null object clears it; a date attribute takes ISO 8601 text); a to-many relationship takes an
    // array of dictionaries and a to-one relationship a dictionary, each made into new objects of the
    // destination entity in the same way; other keys are ignored. A value of the wrong kind ("Array
    // expected for %@.%@", "Dictionary expected for %@.%@", a value not of the attribute's type) inserts
    // nothing: nil, with the error, and a log line. Raises NSInternalInconsistencyException for an
    // entity that the model lacks.
    Ref<NSManagedObject> managedObjectWithEntityNameDictionary(const Ref<NSString>& entityName,
                                                               const Ref<NSDictionary>& dictionary,
                                                               Ref<NSError>* error = nullptr);

    // Made on first request; nil while the coordinator cannot be made.
    Ref<NSManagedObjectContext> managedObjectContext();
    Ref<NSManagedObjectModel> managedObjectModel();
    Ref<NSPersistentStoreCoordinator> persistentStoreCoordinator();
    // The application's Documents folder as a directory URL.
    Ref<NSURL> applicationDocumentsDirectoryURL();

protected:
    KAFModel() = default;

private:
    Ref<NSManagedObject> newObject(const Ref<NSEntityDescription>& entity, const Ref<NSDictionary>& dictionary,
                                   std::vector<Ref<NSManagedObject>>& made, Ref<NSError>* error);
    Ref<NSManagedObjectModel> managedObjectModel_;
    Ref<NSManagedObjectContext> managedObjectContext_;
    Ref<NSPersistentStoreCoordinator> persistentStoreCoordinator_;
};
