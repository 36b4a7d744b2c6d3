/*
 * Builds and runs the modal information panel. Initialisation lays out the lazily made spinner and
 * label inside the frame and leaves the panel hidden. showInView centres the panel in the given
 * view above a clear modal screen the size of that view, and hide removes both. Each transition
 * posts will and did notifications, but only on a centre that already exists. The hidden flag is
 * the state that show and hide test to refuse a second show or hide.
 */
#include "Kestrel/View/Misc/KInformationModalView.h"

#include "Kestrel/Color/UIColor+KUIColorEnhancements.h"
#include "Kestrel/Misc/KException.h"
#include "Kestrel/View/Misc/KSharedPanel.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/UIKit/UIActivityIndicatorView.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UILabel.h"
#include "Platform/UIKit/UIWindow.h"

K_DEFINE_CLASS(KInformationModalView)

const Ref<NSString> KInformationModalViewWillShowNotification = ns("KInformationModalViewWillShowNotification");
const Ref<NSString> KInformationModalViewDidShowNotification = ns("KInformationModalViewDidShowNotification");
const Ref<NSString> KInformationModalViewWillHideNotification = ns("KInformationModalViewWillHideNotification");
const Ref<NSString> KInformationModalViewDidHideNotification = ns("KInformationModalViewDidHideNotification");
const Ref<NSString> KSavingModalViewErrorKey = ns("error");

namespace {
constexpr CGFloat kLabelHeight = 30;
constexpr CGFloat kLabelBottomMargin = 10;
constexpr CGFloat kSpinnerRise = 10;
}  // namespace

Ref<KInformationModalView> KInformationModalView::sharedInformationModalView() {
    return KSharedPanel<KInformationModalView>();
}

void KInformationModalView::initWithNothing() { initWithFrame(CGRectMake(0, 0, 200, 120)); }

void KInformationModalView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setAutoresizingMask(UIViewAutoresizingFlexibleLeftMargin | UIViewAutoresizingFlexibleRightMargin |
                        UIViewAutoresizingFlexibleTopMargin | UIViewAutoresizingFlexibleBottomMargin);
    CGRect area = bounds();
    // The spinner sits 10 points above the middle: in the default 200 by 120 frame its centre is
    // (100, 50).
    spinnerView()->setCenter(CGPointMake(CGRectGetMidX(area), CGRectGetMidY(area) - kSpinnerRise));
    // The label spans the full width and ends 10 points above the bottom: for 200 by 120 its frame
    // is (0, 80, 200, 30).
    textLabel()->setFrame(CGRectMake(0, area.size.height - kLabelHeight - kLabelBottomMargin, area.size.width,
                                     kLabelHeight));
    addSubview(spinnerView());
    addSubview(textLabel());
    layer()->setCornerRadius(15);
    setBackgroundColor(colorWithRGBAHex(0x000000E5));
    // Starts hidden because show and hide use isHidden as their state, and showInView raises on a
    // visible panel.
    setHidden(true);
}

const Ref<UIActivityIndicatorView>& KInformationModalView::spinnerView() {
    if (!spinnerView_) {
        spinnerView_ = UIActivityIndicatorView::indicatorWithStyle(UIActivityIndicatorViewStyleWhiteLarge);
        spinnerView_->setAutoresizingMask(UIViewAutoresizingNone);
        spinnerView_->setHidesWhenStopped(true);
        // The spinner animates from creation; nothing here stops it, so it is never hidden by
        // hidesWhenStopped.
        spinnerView_->startAnimating();
    }
    return spinnerView_;
}

const Ref<UILabel>& KInformationModalView::textLabel() {
    if (!textLabel_) {
        // The label takes the panel's frame width at first use; initWithFrame then sets its final
        // frame from the bounds.
        textLabel_ = UILabel::labelWithFrame(CGRectMake(0, 0, frame().size.width, kLabelHeight));
        textLabel_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
        textLabel_->setBackgroundColor(UIColor::clearColor());
        textLabel_->setFont(UIFont::boldSystemFontOfSize(24));
        textLabel_->setTextColor(UIColor::whiteColor());
        textLabel_->setAdjustsFontSizeToFitWidth(true);
        textLabel_->setTextAlignment(NSTextAlignmentCenter);
    }
    return textLabel_;
}

const Ref<UIView>& KInformationModalView::modalScreen() {
    if (!modalScreen_) {
        auto window = UIApplication::sharedApplication()->keyWindow();
        // Sized from the key window when first made, or zero when there is none; showInView
        // resizes it to the target view on every show.
        CGSize size = window ? window->frame().size : CGSizeZero;
        modalScreen_ = UIView::viewWithFrame(CGRectMake(0, 0, size.width, size.height));
        modalScreen_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        modalScreen_->setBackgroundColor(UIColor::clearColor());
    }
    return modalScreen_;
}

void KInformationModalView::post(const Ref<NSString>& name, const Ref<NSDictionary>& userInfo) {
    // Without a centre that someone has already asked for, nothing is posted and no centre is
    // created.
    if (const auto& center = existingNotificationCenter()) center->postNotificationName(name, self(), userInfo);
}

void KInformationModalView::show() { showInView(UIApplication::sharedApplication()->keyWindow()); }

void KInformationModalView::showInView(const Ref<UIView>& view) {
    if (!isHidden()) {
        KLogicException::exceptionWithReason(ns("Cannot show, already visible"), nullptr).raise();
    }
    // The last argument is the condition that must hold, so only a nil view throws, before
    // anything is posted or moved.
    KInvalidArgumentException::throwExceptionWithArgumentName("view", view, this, "showInView:", nullptr,
                                                              view != nullptr);
    // Posted before anything moves, so observers still see the panel hidden and detached.
    post(KInformationModalViewWillShowNotification);
    CGRect area = view->bounds();
    setCenter(CGPointMake(CGRectGetMidX(area), CGRectGetMidY(area)));
    modalScreen()->setFrame(area);
    modalScreen()->setCenter(center());
    // The screen goes in before the panel, so the panel lies on top and the screen takes touches
    // everywhere else in the view.
    view->addSubview(modalScreen());
    view->addSubview(self<UIView>());
    setHidden(false);
    post(KInformationModalViewDidShowNotification);
}

void KInformationModalView::hide() {
    if (isHidden()) KLogicException::exceptionWithReason(ns("Cannot hide, not yet visible"), nullptr).raise();
    auto keep = self();  // the superview may hold the last reference
    post(KInformationModalViewWillHideNotification);
    // Both the panel and the screen leave their superview, so the views below take touches again.
    removeFromSuperview();
    modalScreen()->removeFromSuperview();
    setHidden(true);
    post(KInformationModalViewDidHideNotification);
}

void KInformationModalView::finishSaving(const Ref<NSString>& didSaveName, const Ref<NSError>& error) {
    // Hides only when still visible, because hide raises on a hidden panel; the did-save
    // notification is posted either way.
    if (!isHidden()) hide();
    // The userInfo holds only the error under "error", or is nil when the save succeeded.
    post(didSaveName, error ? nsdict({{KSavingModalViewErrorKey, error}}) : nullptr);
}
