#pragma once
// What the passcode lock's source files share: the class and its settings' key paths.

#include "Kestrel/AppFramework/PasscodeLockManager/KAFPasscodeLockManager.h"

namespace kaf_passcode {

// "KAF.context.components.passcodeLockManager.<key>".
Ref<NSString> setting(const char* key);

}  // namespace kaf_passcode
