// Model files: a file either gives a model whose relationships all lead to its own entities, or an
// error; a model read back from its own canonical form is the same model.
#include "fuzz/FuzzHarnesses.h"
#include "fuzz/harnesses/FuzzValues.h"
#include "Platform/CoreData/NSEntityDescription.h"
#include "Platform/CoreData/NSManagedObjectModel.h"
#include "Platform/CoreData/NSRelationshipDescription.h"
#include "Platform/Foundation/Foundation.h"

namespace {
constexpr const char* kDataModelName = "data_model";
}

// Returns 0 for every input that passes. Three checks run in order, each reporting under
// kDataModelName: a refused input must come with an error that has a localized description, every
// relationship must lead to an entity of this model, and the canonical form must survive a binary
// property-list write and read.
int fuzzDataModel(const uint8_t* data, size_t size) {
    Ref<NSError> error;
    Ref<NSManagedObjectModel> model = NSManagedObjectModel::modelWithData(NSData::dataWithBytes(data, size), &error);
    if (!model) {
        FUZZ_CHECK(error && error->localizedDescription(), kDataModelName, "no model and no error");
        return 0;
    }
    Ref<NSDictionary> entities = model->entitiesByName();
    for (const auto& [name, object] : *entities) {
        auto entity = as<NSEntityDescription>(object);
        Ref<NSDictionary> relationships = entity->relationshipsByName();
        for (const auto& [relationshipName, link] : *relationships) {
            Ref<NSEntityDescription> destination = as<NSRelationshipDescription>(link)->destinationEntity();
            // The entity the model finds under the destination's name must be the destination
            // itself, so a nil destination or one whose name the model does not hold fails.
            FUZZ_CHECK(destination && model->entityNamed(destination->name()) == destination, kDataModelName,
                       "a relationship leads outside the model: " + fuzzText(relationshipName));
        }
    }
    Ref<NSDictionary> canonical = model->canonicalDescription();
    // The same error reference serves the write and the read below, so fuzzText prints the write's
    // own error when the write fails.
    Ref<NSData> written = NSPropertyListSerialization::dataWithPropertyList(canonical, NSPropertyListBinaryFormat_v1_0, &error);
    FUZZ_CHECK(written, kDataModelName, "the canonical form does not write: " + fuzzText(error));
    Ref<NSManagedObjectModel> back = NSManagedObjectModel::modelWithData(written, &error);
    FUZZ_CHECK(back && back->canonicalDescription()->isEqual(canonical), kDataModelName,
               "the canonical form does not read back as the same model: " + fuzzText(canonical));
    return 0;
}
