/*
 * Builds a relationship from its name, destination and to-many flag. The destination is held
 * weakly, so the model must keep that entity alive.
 */
#include "Platform/CoreData/NSRelationshipDescription.h"

#include "Platform/CoreData/NSEntityDescription.h"

K_DEFINE_CLASS(NSRelationshipDescription)

Ref<NSRelationshipDescription> NSRelationshipDescription::relationshipWithNameDestinationToMany(
    const Ref<NSString>& name, const Ref<NSEntityDescription>& destination, bool toMany) {
    auto relationship = make<NSRelationshipDescription>();
    relationship->setName(name);
    relationship->setDestinationEntity(destination);
    relationship->setToMany(toMany);
    return relationship;
}
