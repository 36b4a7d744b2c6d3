/*
 * Makes a fetch request that records only its entity name; a nil name is stored unchanged.
 */
#include "Platform/CoreData/NSFetchRequest.h"

#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(NSFetchRequest)

Ref<NSFetchRequest> NSFetchRequest::fetchRequestWithEntityName(const Ref<NSString>& entityName) {
    auto request = make<NSFetchRequest>();
    request->entityName_ = entityName;
    return request;
}
