#pragma once
// A managed-object model: entities with their attributes and relationships, read from model files of
// this platform's own form. A model file ("<name>.datamodel" in a bundle) is a property list:
//
//   {"entities": {"Person": {"attributes": {"name": "string", "born": "date"},
//                            "relationships": {"addresses": {"destination": "Address", "toMany": true},
//                                              "company": {"destination": "Company"}}},
//                 "Address": {...}, "Company": {...}}}
//
// Attribute types are named as NSAttributeDescription::nameOfType says. A file that is not of this form
// (an unknown type, a destination that the file lacks, a name used twice in one entity) gives no model.

#include "Platform/CoreData/CoreDataFwd.h"
#include "Platform/Foundation/NSObject.h"

class NSManagedObjectModel : public NSObject {
    K_CLASS(NSManagedObjectModel, NSObject)

    static Ref<NSManagedObjectModel> model();
    // nil, with an NSCocoaErrorDomain error saying what is wrong, when the file cannot be read as a model.
    static Ref<NSManagedObjectModel> modelWithContentsOfURL(const Ref<NSURL>& url, Ref<NSError>* error = nullptr);
    static Ref<NSManagedObjectModel> modelWithData(const Ref<NSData>& data, Ref<NSError>* error = nullptr);
    // The models of the bundles' model files (the main bundle's when bundles is nil) merged into one;
    // files that do not read and an entity name that two files use are logged and left out.
    static Ref<NSManagedObjectModel> mergedModelFromBundles(const Ref<NSArray>& bundles);

    // Insertion-ordered, by name.
    Ref<NSDictionary> entitiesByName() const;
    Ref<NSEntityDescription> entityNamed(const Ref<NSString>& name) const;
    // Adds an entity whose name the model does not have yet; NO otherwise.
    bool addEntity(const Ref<NSEntityDescription>& entity);
    // The model in the file form, with entities, attributes and relationships sorted by name: equal for
    // two models exactly when they describe the same data.
    Ref<NSDictionary> canonicalDescription() const;

protected:
    NSManagedObjectModel() = default;

private:
    Ref<NSMutableDictionary> entities_;
};
