#pragma once
// What the other applications' page's source files share: the class and its settings' key paths.

#include "Kestrel/AppFramework/OtherApplicationsManager/KAFOtherApplicationsViewController.h"

namespace kaf_other_applications {

// "KAF.context.components.otherApplicationsManager.otherApplicationsViewController.<path>".
Ref<NSString> setting(const char* path);

}  // namespace kaf_other_applications
