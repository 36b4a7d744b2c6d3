// A managed object: made for an entity in a context, its values read by key (a to-many relationship as a
// set, faulted in from the context on first use), and its description. Setting values, checked against
// the entity, is in NSManagedObjectSetting.cpp.
#include "Platform/CoreData/NSManagedObject.h"

#include <string>

#include "Platform/CoreData/NSEntityDescription.h"
#include "Platform/CoreData/NSManagedObjectContext.h"
#include "Platform/CoreData/NSRelationshipDescription.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(NSManagedObject)

Ref<NSManagedObject> NSManagedObject::objectWithEntityInsertIntoManagedObjectContext(
    const Ref<NSEntityDescription>& entity, const Ref<NSManagedObjectContext>& context) {
    auto object = make<NSManagedObject>();
    object->initWithEntityInsertIntoManagedObjectContext(entity, context);
    return object;
}

void NSManagedObject::initWithEntityInsertIntoManagedObjectContext(const Ref<NSEntityDescription>& entity,
                                                                   const Ref<NSManagedObjectContext>& context) {
    if (!entity) throw NSException(NSInvalidArgumentException, std::string("An object needs an entity"));
    entity_ = entity;
    if (context) context->insertObject(self<NSManagedObject>());
}

Id NSManagedObject::valueForKey(const Ref<NSString>& key) const {
    if (!key || !entity_) return nullptr;
    if (entity_->attributeNamed(key)) {
        auto it = values_.find(key->utf8());
        return it == values_.end() ? nullptr : it->second;
    }
    Ref<NSRelationshipDescription> relationship = entity_->relationshipNamed(key);
    if (!relationship) return nullptr;
    if (faults_.erase(key->utf8())) {
        if (auto context = context_.lock()) values_[key->utf8()] = context->relatedObjects(*this, key);
    }
    auto it = values_.find(key->utf8());
    if (it != values_.end() && it->second) return it->second;
    return relationship->isToMany() ? Id(NSSet::set()) : nullptr;
}

Ref<NSString> NSManagedObject::description() const {
    return NSString::stringWithFormat("<%@> (entity: %@; id: %ld)", className(), entity_ ? entity_->name() : nullptr,
                                      static_cast<long>(storeIdentifier_));
}
