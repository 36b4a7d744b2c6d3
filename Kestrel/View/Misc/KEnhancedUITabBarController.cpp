/*
 * Makes the tab bar controller and adds the first-time appearance setup after its nib-based
 * initializer.
 */
#include "Kestrel/View/Misc/KEnhancedUITabBarController.h"

#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(KEnhancedUITabBarController)

Ref<KEnhancedUITabBarController> KEnhancedUITabBarController::controller() {
    auto controller = make<KEnhancedUITabBarController>();
    controller->init();
    return controller;
}

void KEnhancedUITabBarController::initWithNibName(const Ref<NSString>& nibName, const Id& bundle) {
    UITabBarController::initWithNibName(nibName, bundle);
    // The base initializer must finish first, so setup sees a complete controller.
    setupKEnhancedUITabBarController();
}
