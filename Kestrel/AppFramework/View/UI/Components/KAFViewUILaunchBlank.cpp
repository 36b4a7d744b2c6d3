/*
 * Makes the blank launch interface's controller and hands it this component, which the controller
 * keeps only weakly.
 */
#include "Kestrel/AppFramework/View/UI/Components/KAFViewUILaunchBlank.h"

#include "Kestrel/AppFramework/View/UI/Components/KAFViewUILaunchBlankViewController.h"
#include "Platform/UIKit/UIViewController.h"

K_DEFINE_CLASS(KAFViewUILaunchBlank)

Ref<UIViewController> KAFViewUILaunchBlank::loadViewController() {
    return KAFViewUILaunchBlankViewController::controllerWithUILaunchComponent(self<KAFViewUILaunchBlank>());
}
