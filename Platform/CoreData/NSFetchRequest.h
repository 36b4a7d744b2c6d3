#pragma once
// A request for every object of one entity.

#include "Platform/Foundation/NSObject.h"

class NSFetchRequest : public NSObject {
    K_CLASS(NSFetchRequest, NSObject)

    static Ref<NSFetchRequest> fetchRequestWithEntityName(const Ref<NSString>& entityName);
    const Ref<NSString>& entityName() const { return entityName_; }

protected:
    NSFetchRequest() = default;

private:
    Ref<NSString> entityName_;
};
