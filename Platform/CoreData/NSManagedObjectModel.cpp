// The model itself: its entities by name, and its canonical form in the file's shape.
#include "Platform/CoreData/NSManagedObjectModel.h"

#include <algorithm>
#include <vector>

#include "Platform/CoreData/NSAttributeDescription.h"
#include "Platform/CoreData/NSEntityDescription.h"
#include "Platform/CoreData/NSRelationshipDescription.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(NSManagedObjectModel)

namespace {

// Entries of a dictionary sorted by key, for the canonical form.
std::vector<NSDictionary::Entry> sortedEntries(const Ref<NSDictionary>& dictionary) {
    // The entries are copied so the sort leaves the dictionary alone; every key is taken to be an
    // NSString.
    std::vector<NSDictionary::Entry> entries(dictionary->begin(), dictionary->end());
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        // Keys sort by the byte order of their UTF-8 forms, so "Zoo" sorts before "apple".
        return as<NSString>(a.first)->utf8() < as<NSString>(b.first)->utf8();
    });
    return entries;
}

}  // namespace

Ref<NSManagedObjectModel> NSManagedObjectModel::model() {
    // modelWithData and mergedModelFromBundles start from this, so their models always have an
    // entities dictionary.
    auto model = make<NSManagedObjectModel>();
    model->entities_ = NSMutableDictionary::dictionary();
    return model;
}

Ref<NSDictionary> NSManagedObjectModel::entitiesByName() const { return entities_; }

Ref<NSEntityDescription> NSManagedObjectModel::entityNamed(const Ref<NSString>& name) const {
    // A nil name is answered with nil without a lookup.
    return name ? as<NSEntityDescription>(entities_->objectForKey(name)) : nullptr;
}

bool NSManagedObjectModel::addEntity(const Ref<NSEntityDescription>& entity) {
    // A nil entity, a nameless one, or a second entity with a name already present is refused; the
    // first entity of a name stays.
    if (!entity || !entity->name() || entities_->objectForKey(entity->name())) return false;
    entities_->setObjectForKey(entity, entity->name());
    return true;
}

Ref<NSDictionary> NSManagedObjectModel::canonicalDescription() const {
    auto entities = NSMutableDictionary::dictionary();
    // Entities are added in name order, so with insertion-ordered dictionaries two equal models
    // give the same entries in the same order.
    for (const auto& [name, object] : sortedEntries(entities_)) {
        auto entity = as<NSEntityDescription>(object);
        auto attributes = NSMutableDictionary::dictionary();
        for (const auto& [attributeName, attribute] : sortedEntries(entity->attributesByName())) {
            // The type is written by its name, as a model file would give it.
            attributes->setObjectForKey(ns(NSAttributeDescription::nameOfType(as<NSAttributeDescription>(attribute)->attributeType())),
                                        attributeName);
        }
        auto relationships = NSMutableDictionary::dictionary();
        for (const auto& [relationshipName, link] : sortedEntries(entity->relationshipsByName())) {
            auto relationship = as<NSRelationshipDescription>(link);
            Ref<NSEntityDescription> destination = relationship->destinationEntity();
            relationships->setObjectForKey(
                NSDictionary::dictionaryWithEntries({{ns("destination"), destination ? Id(destination->name()) : Id(ns(""))},
                                                     {ns("toMany"), NSNumber::numberWithBool(relationship->isToMany())}}),
                relationshipName);
        }
        // Both keys are written even when empty. For example, an entity Person with only the
        // string attribute name gives {"attributes": {"name": "string"}, "relationships": {}}.
        entities->setObjectForKey(NSDictionary::dictionaryWithEntries({{ns("attributes"), attributes},
                                                                       {ns("relationships"), relationships}}),
                                  name);
    }
    return NSDictionary::dictionaryWithObjectForKey(entities, ns("entities"));
}
