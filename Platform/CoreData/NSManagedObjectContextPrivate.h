#pragma once
// What the context's source files share beside the class.

#include "Platform/CoreData/CoreDataFwd.h"
#include "Platform/Foundation/NSObject.h"

namespace managed_object_context {

// The coordinator's store; nil without a coordinator.
const Ref<NSPersistentStore>& storeOf(const Ref<NSPersistentStoreCoordinator>& coordinator);

}  // namespace managed_object_context
