#pragma once
// The sharing manager ("sharingManager"): only its switch, "KAF.context.components.sharingManager.enabled";
// its action sheet is never made.

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIKitFwd.h"

class KAFSharingManager : public KAFContextComponent {
    K_CLASS(KAFSharingManager, KAFContextComponent)

    static Ref<NSString> componentName() { return ns("sharingManager"); }
    bool isEnabled();
    // nil: nothing sets it.
    Ref<UIActionSheet> shareApplicationActionSheet() const { return nullptr; }

protected:
    KAFSharingManager() = default;
};
