#include "Platform/CoreData/NSManagedObjectModel.h"

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "Platform/CoreData/CoreDataErrors.h"
#include "Platform/CoreData/NSAttributeDescription.h"
#include "Platform/CoreData/NSEntityDescription.h"
#include "Platform/CoreData/NSRelationshipDescription.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"

K_DEFINE_CLASS(NSManagedObjectModel)

namespace {

constexpr const char* kModelExtension = ".datamodel";

Ref<NSManagedObjectModel> refuse(Ref<NSError>* error, const Ref<NSString>& why) {
    if (error) {
        *error = NSError::errorWithDomain(NSCocoaErrorDomain, NSFileReadCorruptFileError,
                                          NSError::userInfoWithDescription(NSString::stringWithFormat("Not a model: %@", why)));
    }
    return nullptr;
}

bool isName(const Id& key) { return as<NSString>(key) && as<NSString>(key)->length() > 0; }

// Entries of a dictionary sorted by key, for the canonical form.
std::vector<NSDictionary::Entry> sortedEntries(const Ref<NSDictionary>& dictionary) {
    std::vector<NSDictionary::Entry> entries(dictionary->begin(), dictionary->end());
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return as<NSString>(a.first)->utf8() < as<NSString>(b.first)->utf8();
    });
    return entries;
}

}  // namespace

Ref<NSManagedObjectModel> NSManagedObjectModel::model() {
    auto model = make<NSManagedObjectModel>();
    model->entities_ = NSMutableDictionary::dictionary();
    return model;
}

Ref<NSManagedObjectModel> NSManagedObjectModel::modelWithContentsOfURL(const Ref<NSURL>& url, Ref<NSError>* error) {
    if (!url || !url->isFileURL()) return refuse(error, ns("no file"));
    Ref<NSData> data = NSData::dataWithContentsOfFile(url->path(), error);
    return data ? modelWithData(data, error) : nullptr;
}

Ref<NSManagedObjectModel> NSManagedObjectModel::modelWithData(const Ref<NSData>& data, Ref<NSError>* error) {
    Ref<NSError> readError;
    auto plist = as<NSDictionary>(
        NSPropertyListSerialization::propertyListWithData(data, NSPropertyListImmutable, nullptr, &readError));
    if (!plist) return refuse(error, readError ? readError->localizedDescription() : ns("not a dictionary"));
    auto entities = as<NSDictionary>(plist->objectForKey("entities"));
    if (!entities) return refuse(error, ns("no \"entities\" dictionary"));

    Ref<NSManagedObjectModel> result = model();
    for (const auto& [name, description] : *entities) {
        if (!isName(name) || !as<NSDictionary>(description)) return refuse(error, ns("an entity is not a named dictionary"));
        result->addEntity(NSEntityDescription::entityWithName(as<NSString>(name)));
    }
    for (const auto& [name, object] : *entities) {
        Ref<NSEntityDescription> entity = result->entityNamed(as<NSString>(name));
        auto description = as<NSDictionary>(object);
        Id attributes = description->objectForKey("attributes");
        Id relationships = description->objectForKey("relationships");
        if ((attributes && !as<NSDictionary>(attributes)) || (relationships && !as<NSDictionary>(relationships))) {
            return refuse(error, NSString::stringWithFormat("the properties of %@ are not dictionaries", name));
        }
        Ref<NSDictionary> attributeList = attributes ? as<NSDictionary>(attributes) : NSDictionary::dictionary();
        Ref<NSDictionary> relationshipList = relationships ? as<NSDictionary>(relationships) : NSDictionary::dictionary();
        for (const auto& [attributeName, typeName] : *attributeList) {
            NSAttributeType type = NSAttributeDescription::typeNamed(as<NSString>(typeName));
            if (!isName(attributeName) || type == NSUndefinedAttributeType ||
                !entity->addProperty(NSAttributeDescription::attributeWithNameType(as<NSString>(attributeName), type))) {
                return refuse(error, NSString::stringWithFormat("the attribute %@.%@ is not valid", name, attributeName));
            }
        }
        for (const auto& [relationshipName, link] : *relationshipList) {
            auto linkDescription = as<NSDictionary>(link);
            Ref<NSEntityDescription> destination =
                linkDescription ? result->entityNamed(as<NSString>(linkDescription->objectForKey("destination"))) : nullptr;
            Id toMany = linkDescription ? linkDescription->objectForKey("toMany") : nullptr;
            if (!isName(relationshipName) || !destination || (toMany && !as<NSNumber>(toMany)) ||
                !entity->addProperty(NSRelationshipDescription::relationshipWithNameDestinationToMany(
                    as<NSString>(relationshipName), destination, toMany && as<NSNumber>(toMany)->boolValue()))) {
                return refuse(error, NSString::stringWithFormat("the relationship %@.%@ is not valid", name, relationshipName));
            }
        }
    }
    return result;
}

Ref<NSManagedObjectModel> NSManagedObjectModel::mergedModelFromBundles(const Ref<NSArray>& bundles) {
    Ref<NSManagedObjectModel> merged = model();
    Ref<NSArray> searched = bundles ? bundles : NSArray::arrayWithObject(NSBundle::mainBundle());
    for (const Id& object : *searched) {
        auto bundle = as<NSBundle>(object);
        if (!bundle || !bundle->resourcePath()) continue;
        std::vector<std::filesystem::path> files;
        std::error_code error;
        for (std::filesystem::directory_iterator it(bundle->resourcePath()->utf8(), error), end; !error && it != end;
             it.increment(error)) {
            if (it->path().extension() == kModelExtension && it->is_regular_file(error)) files.push_back(it->path());
        }
        std::sort(files.begin(), files.end());
        for (const auto& file : files) {
            Ref<NSError> readError;
            Ref<NSManagedObjectModel> part =
                modelWithContentsOfURL(NSURL::fileURLWithPath(NSString::fromUTF8(file.string())), &readError);
            if (!part) {
                NSLog("The model %s is left out: %@", file.c_str(), readError ? readError->localizedDescription() : nullptr);
                continue;
            }
            bool clash = false;
            for (const auto& [name, entity] : *part->entitiesByName()) clash = clash || merged->entitiesByName()->objectForKey(name);
            if (clash) {
                NSLog("The model %s is left out: it names an entity that another model names", file.c_str());
                continue;
            }
            for (const auto& [name, entity] : *part->entitiesByName()) merged->addEntity(as<NSEntityDescription>(entity));
        }
    }
    return merged;
}

Ref<NSDictionary> NSManagedObjectModel::entitiesByName() const { return entities_; }

Ref<NSEntityDescription> NSManagedObjectModel::entityNamed(const Ref<NSString>& name) const {
    return name ? as<NSEntityDescription>(entities_->objectForKey(name)) : nullptr;
}

bool NSManagedObjectModel::addEntity(const Ref<NSEntityDescription>& entity) {
    if (!entity || !entity->name() || entities_->objectForKey(entity->name())) return false;
    entities_->setObjectForKey(entity, entity->name());
    return true;
}

Ref<NSDictionary> NSManagedObjectModel::canonicalDescription() const {
    auto entities = NSMutableDictionary::dictionary();
    for (const auto& [name, object] : sortedEntries(entities_)) {
        auto entity = as<NSEntityDescription>(object);
        auto attributes = NSMutableDictionary::dictionary();
        for (const auto& [attributeName, attribute] : sortedEntries(entity->attributesByName())) {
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
        entities->setObjectForKey(NSDictionary::dictionaryWithEntries({{ns("attributes"), attributes},
                                                                       {ns("relationships"), relationships}}),
                                  name);
    }
    return NSDictionary::dictionaryWithObjectForKey(entities, ns("entities"));
}
