#include "Kestrel/AppFramework/Model/KAFModel.h"

#include <string>
#include <vector>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/Categories/NSDate+KNSDateEnhancments.h"
#include "Platform/CoreData/CoreDataClasses.h"
#include "Platform/CoreData/CoreDataErrors.h"
#include "Platform/CoreData/NSAttributeDescription.h"
#include "Platform/CoreData/NSEntityDescription.h"
#include "Platform/CoreData/NSManagedObject.h"
#include "Platform/CoreData/NSManagedObjectContext.h"
#include "Platform/CoreData/NSManagedObjectModel.h"
#include "Platform/CoreData/NSPersistentStoreCoordinator.h"
#include "Platform/CoreData/NSRelationshipDescription.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSFileManager.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/SQLite/SQLiteDatabase.h"
#include "Platform/System/ApplicationHome.h"

K_DEFINE_CLASS(KAFModel)

namespace {

const Ref<NSString> kModelApplicationIdentifier = ns("KAF.application.identifier");

// The store's file name: "<identifier>.sqlite"; an identifier that would leave the Documents folder (or
// none) gives "application.sqlite".
Ref<NSString> storeFileName(const Id& identifier) {
    auto name = as<NSString>(identifier);
    if (!name || name->utf8().empty() || name->containsString("/") || name->isEqualToString(".") ||
        name->isEqualToString("..")) {
        name = ns("application");
    }
    return ns(kDocumentsSQLiteStores.name(name->utf8()));
}

Ref<NSManagedObject> refuse(Ref<NSError>* error, const Ref<NSString>& description) {
    if (error) *error = NSCoreDataError(NSManagedObjectValidationError, description);
    return nullptr;
}

}  // namespace

void KAFModel::initWithContext(const Ref<KAFContext>& context) {
    KAFContextComponent::initWithContext(context);
    KAFLogMethodCall(this, "initWithContext:");
}

Ref<NSManagedObject> KAFModel::managedObjectWithEntityNameDictionary(const Ref<NSString>& entityName,
                                                                     const Ref<NSDictionary>& dictionary,
                                                                     Ref<NSError>* error) {
    KAFLogMethodCall(this, "managedObjectWithEntityName:dictionary:");
    Ref<NSManagedObjectContext> context = managedObjectContext();
    Ref<NSEntityDescription> entity = NSEntityDescription::entityForNameInManagedObjectContext(entityName, context);
    if (!entity) {
        throw NSException(NSInternalInconsistencyException,
                          NSString::stringWithFormat("+entityForName: could not locate an entity named '%@' in this model.",
                                                     entityName));
    }
    std::vector<Ref<NSManagedObject>> made;
    Ref<NSError> refusal;
    Ref<NSManagedObject> object = newObject(entity, dictionary, made, &refusal);
    if (!object) {
        KAFLogMessage(this, NSString::stringWithFormat("No %@ was inserted: %@", entityName, refusal->localizedDescription()),
                      nsarray({"model"}), ns(3));
        if (error) *error = refusal;
        return nullptr;
    }
    for (const auto& each : made) context->insertObject(each);
    return object;
}

Ref<NSManagedObject> KAFModel::newObject(const Ref<NSEntityDescription>& entity, const Ref<NSDictionary>& dictionary,
                                         std::vector<Ref<NSManagedObject>>& made, Ref<NSError>* error) {
    // Objects are made outside the context and inserted only once the whole graph is filled.
    auto object = NSManagedObject::objectWithEntityInsertIntoManagedObjectContext(entity, nullptr);
    made.push_back(object);
    Ref<NSDictionary> values = dictionary ? dictionary : NSDictionary::dictionary();
    for (const auto& [keyObject, value] : *values) {
        auto key = as<NSString>(keyObject);
        if (!key) continue;
        if (Ref<NSAttributeDescription> attribute = entity->attributeNamed(key)) {
            Id converted = as<NSNull>(value) ? nullptr : value;
            if (attribute->attributeType() == NSDateAttributeType && as<NSString>(converted)) {
                converted = dateWithISO8601String(as<NSString>(converted));
                if (!converted) {
                    return refuse(error, NSString::stringWithFormat("The value of %@.%@ is not ISO 8601 text", entity->name(), key));
                }
            }
            if (!object->setValueForKeyError(converted, key, error)) return nullptr;
        } else if (Ref<NSRelationshipDescription> relationship = entity->relationshipNamed(key)) {
            Ref<NSEntityDescription> destination = relationship->destinationEntity();
            if (relationship->isToMany()) {
                auto array = as<NSArray>(value);
                if (!array) return refuse(error, NSString::stringWithFormat("Array expected for %@.%@", entity->name(), key));
                auto objects = NSMutableSet::set();
                for (const Id& element : *array) {
                    auto nested = as<NSDictionary>(element);
                    if (!nested) return refuse(error, NSString::stringWithFormat("Dictionary expected for %@.%@", entity->name(), key));
                    Ref<NSManagedObject> child = newObject(destination, nested, made, error);
                    if (!child) return nullptr;
                    objects->addObject(child);
                }
                if (!object->setValueForKeyError(objects, key, error)) return nullptr;
            } else {
                auto nested = as<NSDictionary>(value);
                if (!nested) return refuse(error, NSString::stringWithFormat("Dictionary expected for %@.%@", entity->name(), key));
                Ref<NSManagedObject> child = newObject(destination, nested, made, error);
                if (!child || !object->setValueForKeyError(child, key, error)) return nullptr;
            }
        }
    }
    return object;
}

Ref<NSManagedObjectContext> KAFModel::managedObjectContext() {
    KAFLogMethodCall(this, "managedObjectContext");
    if (!managedObjectContext_) {
        Ref<NSPersistentStoreCoordinator> coordinator = persistentStoreCoordinator();
        if (coordinator) {
            managedObjectContext_ = NSManagedObjectContext::context();
            managedObjectContext_->setPersistentStoreCoordinator(coordinator);
        }
    }
    return managedObjectContext_;
}

Ref<NSManagedObjectModel> KAFModel::managedObjectModel() {
    KAFLogMethodCall(this, "managedObjectModel");
    if (!managedObjectModel_) managedObjectModel_ = NSManagedObjectModel::mergedModelFromBundles(nullptr);
    return managedObjectModel_;
}

Ref<NSPersistentStoreCoordinator> KAFModel::persistentStoreCoordinator() {
    KAFLogMethodCall(this, "persistentStoreCoordinator");
    if (persistentStoreCoordinator_) return persistentStoreCoordinator_;
    Ref<KAFContext> context = this->context();
    Ref<NSManagedObjectModel> model = managedObjectModel();
    if (!context || !model) return nullptr;
    Ref<NSURL> url = applicationDocumentsDirectoryURL()->URLByAppendingPathComponent(
        storeFileName(context->config()->settingForKeyPath(kModelApplicationIdentifier)));
    auto coordinator = NSPersistentStoreCoordinator::coordinatorWithManagedObjectModel(model);
    Ref<NSError> error;
    bool added = coordinator->addPersistentStoreWithType(NSSQLiteStoreType, nullptr, url, nullptr, &error) != nullptr;
    if (!added && (error->code() == NSPersistentStoreOpenError || error->code() == NSPersistentStoreIncompatibleVersionHashError)) {
        // The store of an earlier version stays aside for whoever wants it back; the application goes on.
        std::string movedTo = SQLiteDatabase::moveAside(url->path()->utf8());
        KAFLogMessage(this,
                      NSString::stringWithFormat("The store %@ could not be opened (%@); %s", url->path(),
                                                 error->localizedDescription(),
                                                 movedTo.empty() ? "it could not be moved aside"
                                                                 : ("it was moved to " + movedTo + " and a new store started").c_str()),
                      nsarray({"model"}), ns(3));
        if (!movedTo.empty()) {
            added = coordinator->addPersistentStoreWithType(NSSQLiteStoreType, nullptr, url, nullptr, &error) != nullptr;
        }
    }
    K_ASSERT(added, NSString::stringWithFormat("Could not add persistent store (%@)", error)->utf8());
    persistentStoreCoordinator_ = coordinator;
    return persistentStoreCoordinator_;
}

Ref<NSURL> KAFModel::applicationDocumentsDirectoryURL() {
    KAFLogMethodCall(this, "applicationDocumentsDirectoryURL");
    Ref<NSArray> paths = NSSearchPathForDirectoriesInDomains(NSDocumentDirectory, NSUserDomainMask, true);
    return NSURL::fileURLWithPathIsDirectory(as<NSString>(paths->lastObject()), true);
}
