#pragma once
// A relationship of an entity: to one object or to a set of objects of its destination entity.

#include "Platform/CoreData/NSPropertyDescription.h"

class NSRelationshipDescription : public NSPropertyDescription {
    K_CLASS(NSRelationshipDescription, NSPropertyDescription)

    static Ref<NSRelationshipDescription> relationshipWithNameDestinationToMany(const Ref<NSString>& name,
                                                                                const Ref<NSEntityDescription>& destination,
                                                                                bool toMany);

    // Not owned: the model owns its entities.
    Ref<NSEntityDescription> destinationEntity() const { return destination_.lock(); }
    void setDestinationEntity(const Weak<NSEntityDescription>& destination) { destination_ = destination; }
    bool isToMany() const { return toMany_; }
    void setToMany(bool toMany) { toMany_ = toMany; }

protected:
    NSRelationshipDescription() = default;

private:
    Weak<NSEntityDescription> destination_;
    bool toMany_ = false;
};
