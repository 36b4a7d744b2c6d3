// What the source files of the advert manager share.
#pragma once

#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/Foundation/NSString.h"

namespace kaf_advert_manager {
// A line of the framework's log for the manager, at the level given (6: information, 4: warning, 3: error).
void logLine(const NSObject* object, const Ref<NSString>& message, int level = 6);
}  // namespace kaf_advert_manager
