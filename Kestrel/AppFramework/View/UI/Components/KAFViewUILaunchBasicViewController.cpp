/*
 * Builds the launch screen's view: a black root view holding a square image centred in it and a
 * one-line label below the image. Both subviews are made lazily on first access and filled from
 * the shared context's configuration when one exists. loadView adds them to the view. The rotation
 * callbacks hide the label while the screen turns, then place it again under the image. The
 * component reaches the image view and the label through these accessors to animate and hide them.
 */
#include "Kestrel/AppFramework/View/UI/Components/KAFViewUILaunchBasicViewController.h"

#include <algorithm>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/View/KAFView.h"
#include "Kestrel/AppFramework/View/UI/Components/KAFViewUILaunchBasic.h"
#include "Kestrel/Color/UIColor+KUIColorEnhancements.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIView.h"

K_DEFINE_CLASS(KAFViewUILaunchBasicViewController)

namespace {
const Ref<NSString> kImageKeyPath =
    KAFView::settingKeyPath(KAFView::componentName(), "UI.launch.viewController.centerImageView.image");
const Ref<NSString> kTextKeyPath =
    KAFView::settingKeyPath(KAFView::componentName(), "UI.launch.viewController.informationLabel.text");

// The configuration of the shared context; nil while there is none.
Ref<KAFConfig> config() {
    // With no shared context this gives nil, and the callers then leave the image or the text
    // unset.
    const Ref<KAFContext>& context = KAFContext::existingSharedContext();
    return context ? context->config() : nullptr;
}
}  // namespace

Ref<KAFViewUILaunchBasicViewController> KAFViewUILaunchBasicViewController::controllerWithUILaunchComponent(
    const Ref<KAFViewUILaunchBasic>& component) {
    auto controller = make<KAFViewUILaunchBasicViewController>();
    controller->initWithUILaunchComponent(component);
    return controller;
}

// Initialises with no nib, so loadView builds the view in code; the component is kept as given.
void KAFViewUILaunchBasicViewController::initWithUILaunchComponent(const Ref<KAFViewUILaunchBasic>& component) {
    initWithNibName(nullptr, nullptr);
    UILaunchComponent_ = component;
}

void KAFViewUILaunchBasicViewController::loadView() {
    // The base makes the plain root view first; each subview is made on first access and added to
    // it.
    KAFViewBasicViewController::loadView();
    view()->setBackgroundColor(UIColor::blackColor());
    view()->addSubview(centerImageView());
    view()->addSubview(informationLabel());
}

const Ref<UIImageView>& KAFViewUILaunchBasicViewController::centerImageView() {
    // The view first: loading it makes the image view and the label in their places.
    Ref<UIView> view = this->view();
    if (!centerImageView_) {
        CGRect screen = UIScreen::mainScreen()->bounds();
        // The square's side is 0.7375 of the screen's shorter side, whatever the orientation; for
        // example, 236 points on a 320 by 480 screen.
        CGFloat side = 0.7375 * std::min(screen.size.width, screen.size.height);
        centerImageView_ = UIImageView::imageViewWithFrame(CGRectMake(0, 0, side, side));
        centerImageView_->setContentMode(UIViewContentModeScaleToFill);
        // Flexible margins on all sides keep the image centred, at the same size, as the view
        // resizes.
        centerImageView_->setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                                              UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
        if (Ref<KAFConfig> configuration = config()) centerImageView_->setImage(configuration->UIImageForKeyPath(kImageKeyPath));
        CGRect bounds = view->bounds();
        // Centred in the view's bounds, which requires the view to be loaded; hence the call
        // above.
        centerImageView_->setCenter(CGPointMake(bounds.size.width / 2, bounds.size.height / 2));
    }
    return centerImageView_;
}

CGRect KAFViewUILaunchBasicViewController::informationLabelFrame() {
    // A full-width strip 30 points high, 20 below the image. For example, in a 320 by 460 view
    // with a 236-point image centred, the image ends at 348 and the label starts at 368.
    return CGRectMake(0, CGRectGetMaxY(centerImageView()->frame()) + 20, view()->bounds().size.width, 30);
}

const Ref<UILabel>& KAFViewUILaunchBasicViewController::informationLabel() {
    // Called for its side effect of loading the view, as in centerImageView.
    view();
    if (!informationLabel_) {
        informationLabel_ = UILabel::labelWithFrame(informationLabelFrame());
        informationLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
        informationLabel_->setBackgroundColor(UIColor::clearColor());
        informationLabel_->setFont(UIFont::boldSystemFontOfSize(UIFont::systemFontSize()));
        informationLabel_->setTextColor(UIColor::whiteColor());
        informationLabel_->setShadowColor(colorWithRGBAHex(0xFFFFFF7F));
        informationLabel_->setShadowOffset(CGSizeMake(0, -1));
        informationLabel_->setTextAlignment(NSTextAlignmentCenter);
        if (Ref<KAFConfig> configuration = config()) {
            // The setting is used as the text only when it is an NSString.
            informationLabel_->setText(as<NSString>(configuration->settingForKeyPath(kTextKeyPath)));
        }
    }
    return informationLabel_;
}

void KAFViewUILaunchBasicViewController::willRotateToInterfaceOrientation(UIInterfaceOrientation orientation,
                                                                         NSTimeInterval duration) {
    KAFViewBasicViewController::willRotateToInterfaceOrientation(orientation, duration);
    // Hidden while turning, since its frame is stale until the rotation ends.
    informationLabel()->setHidden(true);
}

void KAFViewUILaunchBasicViewController::didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation) {
    KAFViewBasicViewController::didRotateFromInterfaceOrientation(orientation);
    informationLabel()->setFrame(informationLabelFrame());
    UIInterfaceOrientation now = interfaceOrientation();
    bool portrait = now == UIInterfaceOrientationPortrait || now == UIInterfaceOrientationPortraitUpsideDown;
    // Shown again on iPad in any orientation; on other devices only in portrait, so a phone turned
    // to landscape left keeps it hidden.
    informationLabel()->setHidden(UIDevice::currentDevice()->userInterfaceIdiom() != UIUserInterfaceIdiomPad && !portrait);
}
