// Opening a store: its tables, and the model it was made for.
#include "Platform/CoreData/NSPersistentStore.h"

#include "Platform/CoreData/CoreDataErrors.h"
#include "Platform/CoreData/NSManagedObjectModel.h"
#include "Platform/CoreData/NSPersistentStoreCoordinator.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/SQLite/SQLiteDatabase.h"

K_DEFINE_CLASS(NSPersistentStore)

namespace {

// The function returns nil so each failure can return it directly.
Ref<NSPersistentStore> refuse(Ref<NSError>* error, NSInteger code, const Ref<NSString>& description) {
    if (error) *error = NSCoreDataError(code, description);
    return nullptr;
}

}  // namespace

Ref<NSPersistentStore> NSPersistentStore::storeWithURLModel(const Ref<NSURL>& url, const Ref<NSManagedObjectModel>& model,
                                                            Ref<NSError>* error) {
    // A missing URL, a non-file URL and a missing model all share one message.
    if (!url || !url->isFileURL() || !model) return refuse(error, NSPersistentStoreOpenError, ns("A store needs a file URL"));
    std::string reason;
    auto db = SQLiteDatabase::open(url->path()->utf8(), &reason);
    // IF NOT EXISTS lets an existing file open unchanged. AUTOINCREMENT ids are never reused, an
    // attribute has one row per object and name, and relationship rows carry a position.
    if (db && !db->execute("CREATE TABLE IF NOT EXISTS metadata(key TEXT PRIMARY KEY, value BLOB NOT NULL);"
                           "CREATE TABLE IF NOT EXISTS object(id INTEGER PRIMARY KEY AUTOINCREMENT, entity TEXT NOT NULL);"
                           "CREATE TABLE IF NOT EXISTS attribute(object INTEGER NOT NULL, name TEXT NOT NULL, value, "
                           "PRIMARY KEY(object, name));"
                           "CREATE TABLE IF NOT EXISTS relationship(source INTEGER NOT NULL, name TEXT NOT NULL, "
                           "destination INTEGER NOT NULL, position INTEGER NOT NULL);")) {
        reason = db->errorMessage();
        // Dropping the database lets the single check below report both a failed open and a failed
        // schema.
        db.reset();
    }
    if (!db) {
        return refuse(error, NSPersistentStoreOpenError,
                      NSString::stringWithFormat("The store %@ cannot be opened: %s", url->path(), reason.c_str()));
    }

    // The model the store was made for, in its canonical form.
    Ref<NSDictionary> canonical = model->canonicalDescription();
    // The model the store was made for is kept as the blob of the metadata row "model".
    SQLiteStatement read = db->prepare("SELECT value FROM metadata WHERE key = ?1");
    read.bind(1, std::string_view("model"));
    if (read.step()) {
        Id stored = NSPropertyListSerialization::propertyListWithData(NSData::dataWithVector(read.columnBlob(0)),
                                                                      NSPropertyListImmutable, nullptr, nullptr);
        // The stored form, whether read or unreadable, must equal this model's canonical form;
        // otherwise the store counts as made for another model.
        if (!canonical->isEqual(stored)) {
            return refuse(error, NSPersistentStoreIncompatibleVersionHashError,
                          NSString::stringWithFormat("The store %@ was made for another model", url->path()));
        }
    } else {
        // With no model row, a store that already holds objects is refused; only an empty store
        // takes this model.
        SQLiteStatement count = db->prepare("SELECT count(*) FROM object");
        Ref<NSData> data = NSPropertyListSerialization::dataWithPropertyList(canonical, NSPropertyListBinaryFormat_v1_0, nullptr);
        // A failed read or count is reported as an open error, and objects present without a model
        // row as an incompatible version.
        if (read.failed() || !count.step() || count.columnInteger(0) != 0) {
            return refuse(error, read.failed() || count.failed() ? NSPersistentStoreOpenError : NSPersistentStoreIncompatibleVersionHashError,
                          NSString::stringWithFormat("The store %@ was made for another model", url->path()));
        }
        // Data that cannot be made, or an insert that fails, refuses the store.
        if (!data || !db->prepare("INSERT INTO metadata(key, value) VALUES(?1, ?2)")
                          .bind(1, std::string_view("model"))
                          .bindBlob(2, data->vector())
                          .run()) {
            return refuse(error, NSPersistentStoreOpenError,
                          NSString::stringWithFormat("The store %@ cannot be written: %s", url->path(), db->errorMessage().c_str()));
        }
    }
    // The store is built only once every check has passed, and it takes over the database.
    auto store = make<NSPersistentStore>();
    store->url_ = url;
    store->model_ = model;
    store->db_ = std::move(db);
    return store;
}

NSPersistentStore::~NSPersistentStore() = default;

// Every store of this class reports the SQLite store type.
Ref<NSString> NSPersistentStore::type() const { return NSSQLiteStoreType; }

