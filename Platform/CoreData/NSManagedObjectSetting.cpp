// Setting a managed object's values by key: each checked against the entity (an attribute's type, a
// relationship's destination and kind) before it is kept and the context hears of the change.
#include "Platform/CoreData/NSManagedObject.h"

#include "Platform/CoreData/CoreDataErrors.h"
#include "Platform/CoreData/NSAttributeDescription.h"
#include "Platform/CoreData/NSEntityDescription.h"
#include "Platform/CoreData/NSManagedObjectContext.h"
#include "Platform/CoreData/NSRelationshipDescription.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSString.h"

namespace {

// Every refusal is an NSManagedObjectValidationError, and values_ is never touched before a
// refusal.
bool refuseSetting(Ref<NSError>* error, const Ref<NSString>& description) {
    if (error) *error = NSCoreDataError(NSManagedObjectValidationError, description);
    return false;
}

// Entities are compared by name, so an object of another entity description with the same name
// also fits. A nil value or a nil entity never fits.
bool isObjectOf(const Id& value, const Ref<NSEntityDescription>& entity) {
    auto object = as<NSManagedObject>(value);
    return object && entity && object->entity() && object->entity()->name()->isEqualToString(entity->name());
}

}  // namespace

bool NSManagedObject::setValueForKeyError(const Id& value, const Ref<NSString>& key, Ref<NSError>* error) {
    // An object without an entity takes no values.
    if (!key || !entity_) return refuseSetting(error, ns("No key"));
    Id stored;
    if (Ref<NSAttributeDescription> attribute = entity_->attributeNamed(key)) {
        // Nil skips the type check and clears the attribute.
        if (value && !attribute->acceptsValue(value)) {
            return refuseSetting(error, NSString::stringWithFormat("The value of %@.%@ must be of the type %s (%@ given)",
                                                            entity_->name(), key,
                                                            NSAttributeDescription::nameOfType(attribute->attributeType()),
                                                            value->className()));
        }
        // The value's copy is kept rather than the caller's object.
        stored = value ? value->copy() : nullptr;
    } else if (Ref<NSRelationshipDescription> relationship = entity_->relationshipNamed(key)) {
        Ref<NSEntityDescription> destination = relationship->destinationEntity();
        if (!relationship->isToMany()) {
            // For a to-one relationship, nil clears it.
            if (value && !isObjectOf(value, destination)) {
                return refuseSetting(error, NSString::stringWithFormat("%@.%@ takes an object of %@", entity_->name(), key,
                                                                destination ? destination->name() : nullptr));
            }
            stored = value;
        } else {
            // Nil becomes an empty array, a set becomes its objects, and an array is used as it
            // is; anything else gives nil and is refused.
            Ref<NSArray> objects = !value ? NSArray::array() : as<NSSet>(value) ? as<NSSet>(value)->allObjects() : as<NSArray>(value);
            if (!objects) {
                return refuseSetting(error, NSString::stringWithFormat("%@.%@ takes a set of objects", entity_->name(), key));
            }
            auto set = NSMutableSet::set();
            for (const Id& object : *objects) {
                // One misfit refuses the whole value and leaves the old one in place.
                if (!isObjectOf(object, destination)) {
                    return refuseSetting(error, NSString::stringWithFormat("%@.%@ takes objects of %@", entity_->name(), key,
                                                                    destination ? destination->name() : nullptr));
                }
                // Duplicates collapse, so the array [a, a, b] stores the set {a, b}.
                set->addObject(object);
            }
            stored = set;
        }
        // The key stops being a fault, even when the value was nil.
        faults_.erase(key->utf8());
    } else {
        return refuseSetting(error, NSString::stringWithFormat("%@ has no property %@", entity_->name(), key));
    }
    // A to-many relationship always stores a set, which is empty for nil, so only attributes and
    // to-one relationships are ever erased.
    if (stored) {
        values_[key->utf8()] = stored;
    } else {
        values_.erase(key->utf8());
    }
    // The context hears of the change only after the value is kept; objectDidChange ignores
    // objects that are not yet saved.
    if (auto context = context_.lock()) context->objectDidChange(*this);
    return true;
}

void NSManagedObject::setValueForKey(const Id& value, const Ref<NSString>& key) {
    Ref<NSError> error;
    // Every refusal goes through refuseSetting with this non-nil pointer, so error is set whenever
    // the call answers NO.
    if (!setValueForKeyError(value, key, &error)) throw NSException(NSInvalidArgumentException, error->localizedDescription());
}
