#pragma once
// An object of an entity: its attribute values and related objects by name. Values are checked against
// the attribute's type when they are set. A fetched object reads its relationships from the store when
// they are first asked for.

#include <map>
#include <set>
#include <string>

#include "Platform/CoreData/CoreDataFwd.h"
#include "Platform/Foundation/NSObject.h"

class NSManagedObject : public NSObject {
    K_CLASS(NSManagedObject, NSObject)

    // A new object of the entity, inserted into the context unless that is nil (insertObject later).
    static Ref<NSManagedObject> objectWithEntityInsertIntoManagedObjectContext(const Ref<NSEntityDescription>& entity,
                                                                               const Ref<NSManagedObjectContext>& context);
    void initWithEntityInsertIntoManagedObjectContext(const Ref<NSEntityDescription>& entity,
                                                      const Ref<NSManagedObjectContext>& context);

    const Ref<NSEntityDescription>& entity() const { return entity_; }
    Ref<NSManagedObjectContext> managedObjectContext() const { return context_.lock(); }
    // The store's identifier of the object once it has been saved; 0 before.
    int64_t storeIdentifier() const { return storeIdentifier_; }

    // An attribute's value, the object of a to-one relationship, the set (NSSet, empty when none) of a
    // to-many one; nil for a key that the entity lacks.
    Id valueForKey(const Ref<NSString>& key) const override;
    // Sets an attribute (nil clears it) or a relationship (an object of the destination entity, or for a
    // to-many relationship a set or an array of them). NO, changing nothing, with an
    // NSManagedObjectValidationError when the key is not the entity's or the value does not fit.
    bool setValueForKeyError(const Id& value, const Ref<NSString>& key, Ref<NSError>* error);
    // The same, raising NSInvalidArgumentException with the error's description where that answers NO.
    void setValueForKey(const Id& value, const Ref<NSString>& key);

    Ref<NSString> description() const override;

    // For the context and the store: the values by name, relationships still to be read from the store.
    const std::map<std::string, Id>& values() const { return values_; }
    void setStoredValue(const std::string& key, const Id& value) { values_[key] = value; }
    void setStoreIdentifier(int64_t identifier) { storeIdentifier_ = identifier; }
    void setContext(const Weak<NSManagedObjectContext>& context) { context_ = context; }
    void setRelationshipFault(const std::string& key) { faults_.insert(key); }
    // Forgets every value (the context is going).
    void clearValues() {
        values_.clear();
        faults_.clear();
    }

protected:
    NSManagedObject() = default;

private:
    Ref<NSEntityDescription> entity_;
    Weak<NSManagedObjectContext> context_;
    int64_t storeIdentifier_ = 0;
    mutable std::map<std::string, Id> values_;
    mutable std::set<std::string> faults_;
};
