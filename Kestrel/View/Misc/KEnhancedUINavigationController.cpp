#include "Kestrel/View/Misc/KEnhancedUINavigationController.h"

K_DEFINE_CLASS(KEnhancedUINavigationController)

Ref<KEnhancedUINavigationController> KEnhancedUINavigationController::controllerWithRootViewController(
    const Ref<UIViewController>& root) {
    auto controller = make<KEnhancedUINavigationController>();
    controller->initWithRootViewController(root);
    return controller;
}

void KEnhancedUINavigationController::initWithNibName(const Ref<NSString>& nibName, const Id& bundle) {
    UINavigationController::initWithNibName(nibName, bundle);
    setupKEnhancedUINavigationController();
}
