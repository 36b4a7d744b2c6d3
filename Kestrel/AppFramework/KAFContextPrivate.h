#pragma once
// What the context's source files share: the class and the preload's switches.

#include "Kestrel/AppFramework/KAFContext.h"

namespace kaf_context {

// "KAF.context.preloadComponents.enabled" and "...occasions.deviceLoginDidEnd".
extern const Ref<NSString> kPreloadEnabledKeyPath;
extern const Ref<NSString> kPreloadOnDeviceLoginDidEndKeyPath;

}  // namespace kaf_context
