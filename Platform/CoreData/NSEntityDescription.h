#pragma once
// An entity of a managed-object model: its name, attributes and relationships by name.

#include "Platform/CoreData/CoreDataFwd.h"
#include "Platform/Foundation/NSObject.h"

class NSEntityDescription : public NSObject {
    K_CLASS(NSEntityDescription, NSObject)

    static Ref<NSEntityDescription> entityWithName(const Ref<NSString>& name);
    // The entity of that name in the model of the context's coordinator; nil when there is none.
    static Ref<NSEntityDescription> entityForNameInManagedObjectContext(const Ref<NSString>& name,
                                                                       const Ref<NSManagedObjectContext>& context);
    // A new object of the entity, inserted into the context. Raises NSInternalInconsistencyException when
    // the context's model has no such entity.
    static Ref<NSManagedObject> insertNewObjectForEntityForNameInManagedObjectContext(
        const Ref<NSString>& name, const Ref<NSManagedObjectContext>& context);

    const Ref<NSString>& name() const { return name_; }
    // Insertion-ordered, by name.
    Ref<NSDictionary> attributesByName() const;
    Ref<NSDictionary> relationshipsByName() const;
    Ref<NSAttributeDescription> attributeNamed(const Ref<NSString>& name) const;
    Ref<NSRelationshipDescription> relationshipNamed(const Ref<NSString>& name) const;
    // Adds an attribute or relationship whose name the entity does not have yet; NO otherwise.
    bool addProperty(const Ref<NSObject>& property);

protected:
    NSEntityDescription() = default;

private:
    Ref<NSString> name_;
    Ref<NSMutableDictionary> attributes_;
    Ref<NSMutableDictionary> relationships_;
};
