#pragma once
// A tab bar controller with the first-time appearance hooks and a private notification centre.

#include "Kestrel/View/Misc/KFirstTimeAppearance.h"
#include "Platform/UIKit/UITabBarController.h"

class KEnhancedUITabBarController : public KFirstTimeAppearance<UITabBarController> {
    K_CLASS(KEnhancedUITabBarController, UITabBarController)
    static Ref<KEnhancedUITabBarController> controller();

    void initWithNibName(const Ref<NSString>& nibName, const Id& bundle) override;
    void setupKEnhancedUITabBarController() { setupFirstTimeAppearance(); }

protected:
    KEnhancedUITabBarController() = default;
};
