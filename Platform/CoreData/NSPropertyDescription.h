#pragma once
// What attributes and relationships of an entity share: a name and the entity that has them.

#include "Platform/CoreData/CoreDataFwd.h"
#include "Platform/Foundation/NSObject.h"

class NSPropertyDescription : public NSObject {
    K_CLASS(NSPropertyDescription, NSObject)

    const Ref<NSString>& name() const { return name_; }
    void setName(const Ref<NSString>& name) { name_ = name; }
    // Not owned: the model owns its entities.
    Ref<NSEntityDescription> entity() const { return entity_.lock(); }
    void setEntity(const Weak<NSEntityDescription>& entity) { entity_ = entity; }

protected:
    NSPropertyDescription() = default;

private:
    Ref<NSString> name_;
    Weak<NSEntityDescription> entity_;
};
