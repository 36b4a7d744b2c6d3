#pragma once
// One SQLite store file. Its tables are the same for every model (objects, attribute values and
// relationship links, each row naming its entity, attribute or relationship as a value), so the SQL is
// fixed text and every name and value is a bound parameter. The store keeps the model it was made for
// and refuses to open for another one.

#include <memory>
#include <string>
#include <vector>

#include "Platform/CoreData/CoreDataFwd.h"
#include "Platform/Foundation/NSObject.h"

class SQLiteDatabase;

class NSPersistentStore : public NSObject {
    K_CLASS(NSPersistentStore, NSObject)

    // nil with an error as NSPersistentStoreCoordinator::addPersistentStoreWithType says.
    static Ref<NSPersistentStore> storeWithURLModel(const Ref<NSURL>& url, const Ref<NSManagedObjectModel>& model,
                                                    Ref<NSError>* error);
    ~NSPersistentStore() override;

    const Ref<NSURL>& URL() const { return url_; }
    Ref<NSString> type() const;

    // Writes the objects in one transaction and gives the new ones their identifiers; NO with an
    // NSPersistentStoreSaveError (nothing written) when the database refuses or an object is related to
    // one that will not be saved.
    bool saveObjects(const std::vector<Ref<NSManagedObject>>& inserted, const std::vector<Ref<NSManagedObject>>& updated,
                     Ref<NSError>* error);
    // The identifiers of the saved objects of the entity, in the order they were saved.
    std::vector<int64_t> objectIdentifiersOfEntity(const Ref<NSString>& entityName, Ref<NSError>* error);
    // The entity name of a saved object; empty when there is none.
    std::string entityNameOfObject(int64_t identifier);
    // Reads the attribute values of a saved object into it; values that do not fit the model are left out.
    void loadAttributes(NSManagedObject& object);
    // The identifiers of the objects that a saved object's relationship links to, in their order.
    std::vector<int64_t> destinationsOf(int64_t identifier, const Ref<NSString>& relationship);

protected:
    NSPersistentStore() = default;

private:
    Ref<NSURL> url_;
    Ref<NSManagedObjectModel> model_;
    std::unique_ptr<SQLiteDatabase> db_;
};
