/*
 * Implements the slide-in picker panel shared by both picker classes. layOutPanel builds R's
 * contents and parks the bars below the bottom edge. present and dismiss move the bars by
 * barsHeight and fade the background, either at once or inside a 0.3-second ease-in-out animation.
 * That animation's will-start and did-stop selectors, entered by registerPanelMethods, lock the
 * picker and post notifications. state_ tracks the four phases and decides which taps count,
 * whether a finished slide still owns the panel, and when R leaves the window. Every notification
 * except cancel and done carries an "animated" number in its userInfo.
 */
#include "Kestrel/View/Misc/KPickerModalPanel.h"

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIControl.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIToolbar.h"
#include "Platform/UIKit/UIWindow.h"

namespace {
constexpr CGFloat kToolbarHeight = 44;
constexpr NSTimeInterval kSlideDuration = 0.3;
// A reference dynamic_cast, so a receiver of an unrelated class throws std::bad_cast instead of
// being misread.
KPickerModalPanel& panelOf(NSObject& receiver) { return dynamic_cast<KPickerModalPanel&>(receiver); }
}  // namespace

void KPickerModalPanel::registerPanelMethods(const Class& panelClass) {
    // Each entry forwards the selector named by its string to the member of the same name; the
    // animation hooks ignore their argument, and the handlers pass the sender on.
    panelClass->addMethod("presentAnimationWillStart", [](NSObject& receiver, const Id&) -> Id {
        panelOf(receiver).presentAnimationWillStart();
        return nullptr;
    });
    panelClass->addMethod("presentAnimationDidStop", [](NSObject& receiver, const Id&) -> Id {
        panelOf(receiver).presentAnimationDidStop();
        return nullptr;
    });
    panelClass->addMethod("dismissAnimationWillStart", [](NSObject& receiver, const Id&) -> Id {
        panelOf(receiver).dismissAnimationWillStart();
        return nullptr;
    });
    panelClass->addMethod("dismissAnimationDidStop", [](NSObject& receiver, const Id&) -> Id {
        panelOf(receiver).dismissAnimationDidStop();
        return nullptr;
    });
    panelClass->addMethod("handleBackgroundViewButtonTouched:", [](NSObject& receiver, const Id& sender) -> Id {
        panelOf(receiver).handleBackgroundViewButtonTouched(sender);
        return nullptr;
    });
    panelClass->addMethod("toolbarCancelBarButtonItemTouched:", [](NSObject& receiver, const Id& sender) -> Id {
        panelOf(receiver).toolbarCancelBarButtonItemTouched(sender);
        return nullptr;
    });
    panelClass->addMethod("toolbarDoneBarButtonItemTouched:", [](NSObject& receiver, const Id& sender) -> Id {
        panelOf(receiver).toolbarDoneBarButtonItemTouched(sender);
        return nullptr;
    });
}

const Ref<UIView>& KPickerModalPanel::backgroundView() {
    if (!backgroundView_) {
        backgroundView_ = UIView::viewWithFrame(CGRectZero);
        backgroundView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        // The colour carries the 0.9 dimming; the view's own alpha is what present and dismiss
        // move between 0 and 1.
        backgroundView_->setBackgroundColor(UIColor::colorWithWhite(0, 0.9f));
    }
    return backgroundView_;
}

Ref<UIToolbar> KPickerModalPanel::makeToolbar() {
    auto toolbar = UIToolbar::toolbarWithFrame(
        CGRectMake(0, 0, UIScreen::mainScreen()->applicationFrame().size.width, kToolbarHeight));
    toolbar->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    return toolbar;
}

Ref<NSArray> KPickerModalPanel::makeToolbarItems(const Id& target, const Ref<UIBarButtonItem>& space) {
    auto cancel = UIBarButtonItem::itemWithTitle(ns("Cancel"), UIBarButtonItemStyleBordered, target,
                                                 "toolbarCancelBarButtonItemTouched:");
    auto done = UIBarButtonItem::itemWithTitle(ns("Done"), UIBarButtonItemStyleBordered, target,
                                               "toolbarDoneBarButtonItemTouched:");
    // The items send their selectors to the target, so the target's class must hold the entries
    // made by registerPanelMethods.
    return NSArray::arrayWithObjects({cancel, space, done});
}

void KPickerModalPanel::layOutPanel(const Ref<UIView>& root, const Id& target) {
    CGSize size = root->bounds().size;
    const Ref<UIView>& background = backgroundView();
    background->setFrame(CGRectMake(0, 0, size.width, size.height));
    // The transparent button has the background's frame and resizing, so a tap anywhere above the
    // bars reaches handleBackgroundViewButtonTouched:.
    auto button = UIButton::buttonWithType(UIButtonTypeCustom);
    button->setFrame(background->frame());
    button->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    button->addTarget(target, "handleBackgroundViewButtonTouched:", UIControlEventTouchUpInside);
    Ref<UIView> picker = panelPickerView();
    CGRect pickerFrame = picker->frame();
    // The picker rests on R's bottom edge: with R 480 high and a 216-high picker, its origin is y
    // = 264.
    pickerFrame.origin = CGPointMake(0, size.height - pickerFrame.size.height);
    picker->setFrame(pickerFrame);
    const Ref<UIToolbar>& bar = toolbar();
    // The toolbar sits right above the picker: y = 264 - 44 = 220.
    bar->setFrame(CGRectMake(0, pickerFrame.origin.y - kToolbarHeight, size.width, kToolbarHeight));
    root->addSubview(background);
    root->addSubview(button);
    root->addSubview(picker);
    // The order of adding stacks the bars above the button, so their own touches are not taken by
    // it.
    root->addSubview(bar);
    background->setAlpha(0);
    // Both bars then move down by their combined 260 points, to y = 480 and 524, just off R;
    // present moves them back by the same amount.
    moveBars(barsHeight());
}

CGFloat KPickerModalPanel::barsHeight() {
    // Recomputed from the current frames on each call, so resizing either bar between present and
    // dismiss changes the distance.
    return toolbar()->frame().size.height + panelPickerView()->frame().size.height;
}

void KPickerModalPanel::moveBars(CGFloat dy) {
    // The toolbar and picker move by the same dy and keep their stack; a negative dy moves them
    // up.
    for (const Ref<UIView>& view : {Ref<UIView>(toolbar()), panelPickerView()}) {
        CGRect frame = view->frame();
        frame.origin.y += dy;
        view->setFrame(frame);
    }
}

void KPickerModalPanel::post(const Ref<NSString>& name, const Ref<NSDictionary>& userInfo) {
    // Posts only when the panel has a centre, with the panel object as the sender.
    if (auto center = panelNotificationCenter()) center->postNotificationName(name, panelObject(), userInfo);
}

void KPickerModalPanel::postAnimated(const Ref<NSString>& name, bool animated) {
    auto info = NSMutableDictionary::dictionary();
    info->setObjectForKey(NSNumber::numberWithBool(animated), "animated");
    post(name, info);
}

void KPickerModalPanel::beginSlide(const char* willStart, const char* didStop) {
    UIView::beginAnimations(nullptr, nullptr);
    UIView::setAnimationDuration(kSlideDuration);
    UIView::setAnimationCurve(UIViewAnimationCurveEaseInOut);
    // The will-start and did-stop selectors are called on this delegate, which is why its class
    // needs the entries from registerPanelMethods.
    UIView::setAnimationDelegate(std::dynamic_pointer_cast<UIViewAnimationDelegate>(panelObject()));
    UIView::setAnimationWillStartSelector(willStart);
    UIView::setAnimationDidStopSelector(didStop);
}

void KPickerModalPanel::present(bool animated) {
    Ref<UIView> root = panelRootView();
    CGFloat d = barsHeight();
    // R is added before anything moves; without a key window R stays out of any window, but the
    // bars still move.
    if (auto window = UIApplication::sharedApplication()->keyWindow()) window->addSubview(root);
    if (animated) {
        // The state is set before the commit, so taps during the slide are ignored; will-present
        // comes from the will-start hook rather than from here.
        state_ = State::presenting;
        beginSlide("presentAnimationWillStart", "presentAnimationDidStop");
        backgroundView()->setAlpha(1);
        moveBars(-d);
        UIView::commitAnimations();
        return;
    }
    // Without animation both notifications are posted here, around the move, with animated NO, and
    // the picker is never locked.
    postAnimated(panelNames().willPresent, false);
    backgroundView()->setAlpha(1);
    moveBars(-d);
    state_ = State::presented;
    postAnimated(panelNames().didPresent, false);
}

void KPickerModalPanel::presentAnimationWillStart() {
    setPickerLocked(true);
    postAnimated(panelNames().willPresent, true);
}

// A slide that a later one replaced (a dismissal asked while the panel slides up, or a presentation
// while it slides down) still reports its end, but the panel's state, its lock and its place in the
// window are the later slide's.
void KPickerModalPanel::presentAnimationDidStop() {
    // Only a slide still marked presenting becomes presented; if a dismissal started meanwhile,
    // state_ stays dismissing.
    if (state_ == State::presenting) state_ = State::presented;
    // The picker stays locked while another slide runs, so that slide's lock is not lifted early.
    if (!isSliding()) setPickerLocked(false);
    postAnimated(panelNames().didPresent, true);
}

void KPickerModalPanel::dismiss(bool animated) {
    CGFloat d = barsHeight();
    if (animated) {
        state_ = State::dismissing;
        beginSlide("dismissAnimationWillStart", "dismissAnimationDidStop");
        backgroundView()->setAlpha(0);
        moveBars(d);
        UIView::commitAnimations();
        return;
    }
    Id keep = panelObject();  // the window may hold the last reference to R
    postAnimated(panelNames().willDismiss, false);
    backgroundView()->setAlpha(0);
    moveBars(d);
    // R leaves the window only after the bars are parked, so a later present finds them below the
    // edge again.
    panelRootView()->removeFromSuperview();
    state_ = State::dismissed;
    postAnimated(panelNames().didDismiss, false);
}

void KPickerModalPanel::dismissAnimationWillStart() {
    setPickerLocked(true);
    postAnimated(panelNames().willDismiss, true);
}

void KPickerModalPanel::dismissAnimationDidStop() {
    Id keep = panelObject();
    // R is removed only if no presentation has started since; otherwise the later slide keeps R in
    // the window.
    if (state_ == State::dismissing) {
        panelRootView()->removeFromSuperview();
        state_ = State::dismissed;
    }
    if (!isSliding()) setPickerLocked(false);
    postAnimated(panelNames().didDismiss, true);
}

void KPickerModalPanel::handleBackgroundViewButtonTouched(const Id&) {
    // Ignored unless presented, so a tap during a slide or after dismissal neither posts didCancel
    // nor starts another slide.
    if (!takesTaps()) return;
    post(panelNames().didCancel, nullptr);
    dismiss(true);
}

// The same as a tap on the background.
void KPickerModalPanel::toolbarCancelBarButtonItemTouched(const Id& sender) { handleBackgroundViewButtonTouched(sender); }

void KPickerModalPanel::toolbarDoneBarButtonItemTouched(const Id&) {
    if (!takesTaps()) return;
    // Done posts its own name, then slides down the same way as cancel.
    post(panelNames().done, nullptr);
    dismiss(true);
}
