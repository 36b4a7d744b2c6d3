// Reading a model from a model file's bytes.
#include "Platform/CoreData/NSManagedObjectModel.h"

#include "Platform/CoreData/CoreDataErrors.h"
#include "Platform/CoreData/NSAttributeDescription.h"
#include "Platform/CoreData/NSEntityDescription.h"
#include "Platform/CoreData/NSRelationshipDescription.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"

namespace {

// Every reading failure becomes NSFileReadCorruptFileError in NSCocoaErrorDomain, with the reason
// in its description. The nil result lets callers return it directly.
Ref<NSManagedObjectModel> refuse(Ref<NSError>* error, const Ref<NSString>& why) {
    if (error) {
        *error = NSError::errorWithDomain(NSCocoaErrorDomain, NSFileReadCorruptFileError,
                                          NSError::userInfoWithDescription(NSString::stringWithFormat("Not a model: %@", why)));
    }
    return nullptr;
}

// A key counts as a name only when it is a non-empty string.
bool isName(const Id& key) { return as<NSString>(key) && as<NSString>(key)->length() > 0; }

}  // namespace

Ref<NSManagedObjectModel> NSManagedObjectModel::modelWithContentsOfURL(const Ref<NSURL>& url, Ref<NSError>* error) {
    // A nil or non-file URL is refused before any reading.
    if (!url || !url->isFileURL()) return refuse(error, ns("no file"));
    // A file that cannot be read reports the error from NSData, not one made by refuse.
    Ref<NSData> data = NSData::dataWithContentsOfFile(url->path(), error);
    return data ? modelWithData(data, error) : nullptr;
}

Ref<NSManagedObjectModel> NSManagedObjectModel::modelWithData(const Ref<NSData>& data, Ref<NSError>* error) {
    Ref<NSError> readError;
    auto plist = as<NSDictionary>(
        NSPropertyListSerialization::propertyListWithData(data, NSPropertyListImmutable, nullptr, &readError));
    // The reason is the parser's message when there is one; otherwise the top level was not a
    // dictionary.
    if (!plist) return refuse(error, readError ? readError->localizedDescription() : ns("not a dictionary"));
    auto entities = as<NSDictionary>(plist->objectForKey("entities"));
    if (!entities) return refuse(error, ns("no \"entities\" dictionary"));

    Ref<NSManagedObjectModel> result = model();
    // A first pass makes every entity before any property is read, so a relationship may name an
    // entity that comes later in the file, or its own entity.
    for (const auto& [name, description] : *entities) {
        if (!isName(name) || !as<NSDictionary>(description)) return refuse(error, ns("an entity is not a named dictionary"));
        // The keys of a dictionary differ from each other, so addEntity does not refuse here.
        result->addEntity(NSEntityDescription::entityWithName(as<NSString>(name)));
    }
    for (const auto& [name, object] : *entities) {
        Ref<NSEntityDescription> entity = result->entityNamed(as<NSString>(name));
        auto description = as<NSDictionary>(object);
        Id attributes = description->objectForKey("attributes");
        Id relationships = description->objectForKey("relationships");
        // Either list may be missing, but one that is present must be a dictionary.
        if ((attributes && !as<NSDictionary>(attributes)) || (relationships && !as<NSDictionary>(relationships))) {
            return refuse(error, NSString::stringWithFormat("the properties of %@ are not dictionaries", name));
        }
        Ref<NSDictionary> attributeList = attributes ? as<NSDictionary>(attributes) : NSDictionary::dictionary();
        Ref<NSDictionary> relationshipList = relationships ? as<NSDictionary>(relationships) : NSDictionary::dictionary();
        for (const auto& [attributeName, typeName] : *attributeList) {
            NSAttributeType type = NSAttributeDescription::typeNamed(as<NSString>(typeName));
            // An unknown type name, or addProperty answering NO, refuses the whole model; nothing
            // read so far is returned.
            if (!isName(attributeName) || type == NSUndefinedAttributeType ||
                !entity->addProperty(NSAttributeDescription::attributeWithNameType(as<NSString>(attributeName), type))) {
                return refuse(error, NSString::stringWithFormat("the attribute %@.%@ is not valid", name, attributeName));
            }
        }
        for (const auto& [relationshipName, link] : *relationshipList) {
            auto linkDescription = as<NSDictionary>(link);
            // The destination is looked up only among this file's entities.
            Ref<NSEntityDescription> destination =
                linkDescription ? result->entityNamed(as<NSString>(linkDescription->objectForKey("destination"))) : nullptr;
            // toMany may be missing, which means to-one, so {"destination": "Company"} makes a
            // to-one relationship. When present, toMany must be a number.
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

