/*
 * Builds entities, each holding its attributes and its relationships in two dictionaries keyed by
 * property name. It finds an entity through a context's coordinator's model, and inserts new
 * objects of a named entity. Names are kept unique across both dictionaries, and each added
 * property is pointed back at its entity.
 */
#include "Platform/CoreData/NSEntityDescription.h"

#include "Platform/CoreData/NSAttributeDescription.h"
#include "Platform/CoreData/NSManagedObject.h"
#include "Platform/CoreData/NSManagedObjectContext.h"
#include "Platform/CoreData/NSManagedObjectModel.h"
#include "Platform/CoreData/NSPersistentStoreCoordinator.h"
#include "Platform/CoreData/NSRelationshipDescription.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(NSEntityDescription)

Ref<NSEntityDescription> NSEntityDescription::entityWithName(const Ref<NSString>& name) {
    auto entity = make<NSEntityDescription>();
    entity->name_ = name;
    // The lookups and addProperty below use these dictionaries without a nil check, so an entity
    // is to come from this factory.
    entity->attributes_ = NSMutableDictionary::dictionary();
    entity->relationships_ = NSMutableDictionary::dictionary();
    return entity;
}

Ref<NSEntityDescription> NSEntityDescription::entityForNameInManagedObjectContext(
    const Ref<NSString>& name, const Ref<NSManagedObjectContext>& context) {
    // A nil context, or one without a coordinator, gives nil rather than raising. A coordinator
    // without a model gives nil too.
    if (!context || !context->persistentStoreCoordinator()) return nullptr;
    const auto& model = context->persistentStoreCoordinator()->managedObjectModel();
    return model ? model->entityNamed(name) : nullptr;
}

Ref<NSManagedObject> NSEntityDescription::insertNewObjectForEntityForNameInManagedObjectContext(
    const Ref<NSString>& name, const Ref<NSManagedObjectContext>& context) {
    Ref<NSEntityDescription> entity = entityForNameInManagedObjectContext(name, context);
    // A found entity implies a non-nil context, so the object made below is always inserted into
    // it.
    if (!entity) {
        throw NSException(NSInternalInconsistencyException,
                          NSString::stringWithFormat("+entityForName: could not locate an entity named '%@' in this model.", name));
    }
    return NSManagedObject::objectWithEntityInsertIntoManagedObjectContext(entity, context);
}

Ref<NSDictionary> NSEntityDescription::attributesByName() const { return attributes_; }

Ref<NSDictionary> NSEntityDescription::relationshipsByName() const { return relationships_; }

// A relationship's name finds nothing here, since the two dictionaries never share a name.
Ref<NSAttributeDescription> NSEntityDescription::attributeNamed(const Ref<NSString>& name) const {
    return name ? as<NSAttributeDescription>(attributes_->objectForKey(name)) : nullptr;
}

Ref<NSRelationshipDescription> NSEntityDescription::relationshipNamed(const Ref<NSString>& name) const {
    return name ? as<NSRelationshipDescription>(relationships_->objectForKey(name)) : nullptr;
}

bool NSEntityDescription::addProperty(const Ref<NSObject>& property) {
    auto description = as<NSPropertyDescription>(property);
    // The name must be free in both dictionaries. Adding an attribute "title" to an entity that
    // already has a relationship "title" answers NO and changes neither dictionary.
    if (!description || !description->name() || attributes_->objectForKey(description->name()) ||
        relationships_->objectForKey(description->name())) {
        return false;
    }
    // The entity holds the property strongly in a dictionary, so the property's link back uses a
    // weak reference.
    description->setEntity(weakSelf<NSEntityDescription>());
    if (as<NSAttributeDescription>(property)) {
        attributes_->setObjectForKey(property, description->name());
    } else if (as<NSRelationshipDescription>(property)) {
        relationships_->setObjectForKey(property, description->name());
    } else {
        return false;
    }
    return true;
}
