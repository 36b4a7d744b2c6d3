// Stored object databases: a file either opens as a store of the model or gives the open or model error;
// every object read from it holds only values of its attributes' types and objects of its relationships'
// entities, and a new object saves into it or the save gives an error.
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/harnesses/FuzzDataModel.h"
#include "fuzz/harnesses/FuzzValues.h"
#include "Platform/CoreData/CoreDataErrors.h"
#include "Platform/CoreData/NSAttributeDescription.h"
#include "Platform/CoreData/NSEntityDescription.h"
#include "Platform/CoreData/NSFetchRequest.h"
#include "Platform/CoreData/NSManagedObject.h"
#include "Platform/CoreData/NSManagedObjectContext.h"
#include "Platform/CoreData/NSManagedObjectModel.h"
#include "Platform/CoreData/NSPersistentStoreCoordinator.h"
#include "Platform/CoreData/NSRelationshipDescription.h"
#include "Platform/Foundation/Foundation.h"

namespace {

// Name given to every failure this harness reports.
constexpr const char* kObjectStoreName = "object_store";

// Checks one fetched object against its entity. Each attribute value is either nil or accepted by
// its attribute description, and each related object belongs to the relationship's destination
// entity.
void checkObject(const Ref<NSManagedObject>& object) {
    const Ref<NSEntityDescription>& entity = object->entity();
    Ref<NSDictionary> attributes = entity->attributesByName();
    for (const auto& [name, attribute] : *attributes) {
        Id value = object->valueForKey(as<NSString>(name));
        FUZZ_CHECK(!value || as<NSAttributeDescription>(attribute)->acceptsValue(value), kObjectStoreName,
                   "a value read does not fit its attribute: " + fuzzText(name));
    }
    Ref<NSDictionary> relationships = entity->relationshipsByName();
    for (const auto& [name, link] : *relationships) {
        auto relationship = as<NSRelationshipDescription>(link);
        Id value = object->valueForKey(as<NSString>(name));
        // A to-many value must be a set, or related is null and the next check fails. A to-one nil
        // becomes an empty array, and a non-nil value becomes an array of one.
        Ref<NSArray> related = relationship->isToMany() ? as<NSSet>(value) ? as<NSSet>(value)->allObjects() : nullptr
                               : value                  ? NSArray::arrayWithObject(value)
                                                        : NSArray::array();
        FUZZ_CHECK(related, kObjectStoreName, "a to-many relationship read is no set");
        for (const Id& each : *related) {
            auto target = as<NSManagedObject>(each);
            // Entities are compared by name.
            FUZZ_CHECK(target && target->entity()->name()->isEqual(relationship->destinationEntity()->name()), kObjectStoreName,
                       "a related object read is not of the destination entity");
        }
    }
}

}  // namespace

int fuzzObjectStore(const uint8_t* data, size_t size) {
    // Built once and shared by every run.
    static const Ref<NSManagedObjectModel> model = fuzzPersonModel();
    const std::string path = fuzzFolder() + "/objects.sqlite";
    fuzzRemoveDatabase(path);
    // A failed write is a harness failure, not an outcome of the input.
    if (!NSData::dataWithBytes(data, size)->writeToFile(ns(path), false)) fuzzFailure(kObjectStoreName, "the store cannot be written");

    auto coordinator = NSPersistentStoreCoordinator::coordinatorWithManagedObjectModel(model);
    Ref<NSError> error;
    // When the store cannot be added, the error must be either the open error or the incompatible
    // model error.
    if (!coordinator->addPersistentStoreWithType(NSSQLiteStoreType, nullptr, NSURL::fileURLWithPath(ns(path)), nullptr, &error)) {
        FUZZ_CHECK(error && (error->code() == NSPersistentStoreOpenError ||
                             error->code() == NSPersistentStoreIncompatibleVersionHashError),
                   kObjectStoreName, "no store and not the open or model error: " + fuzzText(error));
        return 0;
    }
    // A fresh context on each run, bound to this run's coordinator.
    auto context = NSManagedObjectContext::context();
    context->setPersistentStoreCoordinator(coordinator);
    // The count spans all three entities. Once it passes 256, each later loop breaks at its first
    // object, so at most 256 objects are checked per run.
    size_t seen = 0;
    for (const char* entity : {"Person", "Address", "Company"}) {
        Ref<NSArray> objects = context->executeFetchRequest(NSFetchRequest::fetchRequestWithEntityName(ns(entity)), &error);
        // A failed fetch must give an error. The run then moves on to the next entity.
        if (!objects) {
            FUZZ_CHECK(error, kObjectStoreName, "no objects and no error");
            continue;
        }
        for (const Id& object : *objects) {
            if (++seen > 256) break;
            checkObject(as<NSManagedObject>(object));
        }
    }
    // Inserts a new person named "New". The save must either succeed or report an error.
    auto person = NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(ns("Person"), context);
    person->setValueForKey(ns("New"), ns("name"));
    FUZZ_CHECK(context->save(&error) || error, kObjectStoreName, "a failed save without an error");
    return 0;
}
