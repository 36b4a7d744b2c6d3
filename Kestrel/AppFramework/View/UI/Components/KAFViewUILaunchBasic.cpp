/*
 * Supplies the launch screen's controller and its two configured animations to the component's
 * show and hide machinery, and hides the information text as hiding begins.
 */
#include "Kestrel/AppFramework/View/UI/Components/KAFViewUILaunchBasic.h"

#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/AppFramework/View/KAFView.h"
#include "Kestrel/AppFramework/View/UI/Components/KAFViewUILaunchBasicViewController.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIViewController.h"

K_DEFINE_CLASS(KAFViewUILaunchBasic)

namespace {
// Both key paths are built once, relative to the view component's name.
const Ref<NSString> kShowAnimationKeyPath = KAFView::settingKeyPath(KAFView::componentName(), "UI.launch.showAnimation");
const Ref<NSString> kHideAnimationKeyPath = KAFView::settingKeyPath(KAFView::componentName(), "UI.launch.hideAnimation");
}  // namespace

Ref<UIViewController> KAFViewUILaunchBasic::loadViewController() {
    return KAFViewUILaunchBasicViewController::controllerWithUILaunchComponent(self<KAFViewUILaunchBasic>());
}

// Showing animates the controller's whole view; the layer is passed so that a single-layer
// description acts on it.
Ref<KAnimation> KAFViewUILaunchBasic::loadShowAnimation() {
    return configuredAnimation(kShowAnimationKeyPath, viewController()->view()->layer());
}

Ref<KAnimation> KAFViewUILaunchBasic::loadHideAnimation() {
    // The cast relies on loadViewController having made a KAFViewUILaunchBasicViewController.
    auto controller = as<KAFViewUILaunchBasicViewController>(viewController());
    return configuredAnimation(kHideAnimationKeyPath, controller->centerImageView()->layer());
}

void KAFViewUILaunchBasic::willHide() {
    // The label is hidden before the base posts will-hide, so only the image takes part in the
    // hide animation.
    as<KAFViewUILaunchBasicViewController>(viewController())->informationLabel()->setHidden(true);
    KAFViewUIComponent::willHide();
}
