#pragma once
// A navigation controller with the first-time appearance hooks and a private notification centre.

#include "Kestrel/View/Misc/KFirstTimeAppearance.h"
#include "Platform/UIKit/UINavigationController.h"

class KEnhancedUINavigationController : public KFirstTimeAppearance<UINavigationController> {
    K_CLASS(KEnhancedUINavigationController, UINavigationController)
    static Ref<KEnhancedUINavigationController> controllerWithRootViewController(const Ref<UIViewController>& root);

    void initWithNibName(const Ref<NSString>& nibName, const Id& bundle) override;
    void setupKEnhancedUINavigationController() { setupFirstTimeAppearance(); }

protected:
    KEnhancedUINavigationController() = default;
};
