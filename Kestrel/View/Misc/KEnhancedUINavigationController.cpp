/*
 * Makes the navigation controller and adds the first-time appearance setup to its nib-based
 * initializer.
 */
#include "Kestrel/View/Misc/KEnhancedUINavigationController.h"

#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIViewController.h"

K_DEFINE_CLASS(KEnhancedUINavigationController)

Ref<KEnhancedUINavigationController> KEnhancedUINavigationController::controllerWithRootViewController(
    const Ref<UIViewController>& root) {
    auto controller = make<KEnhancedUINavigationController>();
    controller->initWithRootViewController(root);
    return controller;
}

void KEnhancedUINavigationController::initWithNibName(const Ref<NSString>& nibName, const Id& bundle) {
    UINavigationController::initWithNibName(nibName, bundle);
    // Runs after the base initializer has finished, so the setup works on a fully initialized
    // controller; any init path that reaches this override gets the hooks.
    setupKEnhancedUINavigationController();
}
