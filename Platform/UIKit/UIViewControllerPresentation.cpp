// Presenting and dismissing view controllers, and the pause that an animated transition takes.
#include "Platform/UIKit/UIViewController.h"

#include <algorithm>

#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIKitLog.h"
#include "Platform/UIKit/UIWindow.h"

// Presents one view controller over another by adding the presented view to the window, animating
// it in by its transition style, and later taking it out again in reverse. presentViewController
// and dismissViewControllerAnimated link the pair (presented_ and presenting_), begin the
// appearance transitions and call animateModalTransition. They then hand the rest to
// UIViewControllerAfterTransition, which runs finishPresentation or finishDismissal at once when
// not animated, or after kUITransitionDuration otherwise. Styles that cover the presenter also
// take its view out of the window while it is covered and put it back for the dismissal.
K_DEFINE_CLASS(UIPopoverPresentationController)

Ref<UIPopoverPresentationController> UIPopoverPresentationController::controller() {
    return make<UIPopoverPresentationController>();
}

void UIViewControllerAfterTransition(bool animated, std::function<void()> block) {
    // Without animation the block runs before this returns, so the caller's finishing steps happen
    // synchronously.
    if (!animated) {
        block();
        return;
    }
    auto application = UIApplication::sharedApplication();
    // Interaction stays off until the timer fires, so a tap cannot start another presentation or
    // dismissal in the middle of a transition. The timer's block keeps the application and the
    // block until then.
    application->beginIgnoringInteractionEvents();
    NSTimer::scheduledTimerWithTimeInterval(kUITransitionDuration, false, [application, block](const Ref<NSTimer>&) {
        application->endIgnoringInteractionEvents();
        block();
    });
}

namespace {
bool coversPresenter(UIModalPresentationStyle style) {
    // Any other style leaves the presenter's view in the window and sends the presenter no
    // appearance calls.
    return style == UIModalPresentationFullScreen || style == UIModalPresentationPageSheet ||
           style == UIModalPresentationFormSheet || style == UIModalPresentationCurrentContext;
}

// The view just below this one among its superview's subviews, or nil.
Ref<UIView> viewBelow(const Ref<UIView>& view) {
    Ref<UIView> parent = view->superview();
    if (!parent) return nullptr;
    const auto& subviews = parent->subviews();
    auto it = std::find(subviews.begin(), subviews.end(), view);
    return it == subviews.end() || it == subviews.begin() ? nullptr : *(it - 1);
}

// Animates the presented view, which is in the window, in (appearing) or out as the style has it.
// Answers what to do once the transition has ended, so that the views stay as they are meant to (nil:
// nothing).
std::function<void()> animateModalTransition(UIModalTransitionStyle style, const Ref<UIWindow>& window,
                                             const Ref<UIView>& view, bool appearing) {
    // Cover vertical and the curl move by one full window height. For a window 480 high and a view
    // centred at (160, 240), cover vertical starts or ends at (160, 720).
    CGFloat height = window->bounds().size.height;
    switch (style) {
        case UIModalTransitionStyleFlipHorizontal: {
            // Edge-on, as a card turned a quarter about its vertical axis shows itself.
            CGAffineTransform edgeOn = CGAffineTransformMakeScale(0.01f, 1);
            if (appearing) view->setTransform(edgeOn);
            UIView::animateWithDuration(kUITransitionDuration, [&] {
                view->setTransform(appearing ? CGAffineTransformIdentity : edgeOn);
            });
            // The settling step restores the identity transform, so a view that is shown again
            // later is not left edge-on.
            return [view] { view->setTransform(CGAffineTransformIdentity); };
        }
        case UIModalTransitionStyleCrossDissolve:
            if (appearing) view->setAlpha(0);
            UIView::animateWithDuration(kUITransitionDuration, [&] { view->setAlpha(appearing ? 1 : 0); });
            return [view] { view->setAlpha(1); };
        case UIModalTransitionStylePartialCurl:
            // The view below is the page that lifts off the presented view, and comes down over it again.
            if (Ref<UIView> page = viewBelow(view)) {
                CGPoint centre = page->center();
                CGPoint lifted{centre.x, centre.y - height};
                // The page is moved above the presented view so that it covers it while lifted or
                // while coming down.
                window->insertSubviewAboveSubview(page, view);
                if (!appearing) page->setCenter(lifted);
                UIView::animateWithDuration(kUITransitionDuration,
                                            [&] { page->setCenter(appearing ? lifted : centre); });
                // A dismissed view leaves the window, so the page has nothing to settle under.
                if (!appearing) return nullptr;
                return [window, view, page, centre] {
                    page->setCenter(centre);
                    // Puts the page back beneath the presented view, unless it has since left the
                    // window.
                    if (page->superview() == window) window->insertSubviewBelowSubview(page, view);
                };
            }
            // With no view below, the curl falls through to cover vertical.
            break;
        default: break;
    }
    // Cover vertical: the view rises from the bottom of the window, and falls back.
    CGPoint centre = view->center();
    CGPoint below{centre.x, centre.y + height};
    if (appearing) view->setCenter(below);
    UIView::animateWithDuration(kUITransitionDuration, [&] { view->setCenter(appearing ? centre : below); });
    // Cover vertical needs no settling: on appearing the view ends at its own centre, and on
    // dismissal it leaves the window.
    return nullptr;
}
}  // namespace

Ref<UIPopoverPresentationController> UIViewController::popoverPresentationController() {
    if (!popover_) popover_ = UIPopoverPresentationController::controller();
    return popover_;
}

void UIViewController::presentViewController(const Ref<UIViewController>& controller, bool animated,
                                             std::function<void()> completion) {
    // Refused, with a log line and without calling completion, when the controller is nil, this
    // one already presents, or that one is already presented.
    if (!controller || presented_ || controller->presentingViewController()) {
        UIKitLog("Attempt to present %@ on %@ which is already presenting or presented", controller, self());
        return;
    }
    auto me = self<UIViewController>();
    Ref<UIWindow> window = isViewLoaded() ? view_->window() : nullptr;
    // A presenter whose view is not loaded or not in a window presents in the key window. With no
    // window at all, the presented view is still loaded but is neither shown nor animated.
    if (!window) window = UIApplication::sharedApplication()->keyWindow();
    presented_ = controller;
    controller->presenting_ = me;
    controller->beingPresented_ = true;
    bool covers = coversPresenter(controller->modalPresentationStyle());
    auto presentedView = controller->view();
    if (window) {
        presentedView->setFrame(window->bounds());
        presentedView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        window->addSubview(presentedView);
    }
    controller->beginAppearanceTransition(true, animated);
    // The presenter gets appearance calls only when it will be covered.
    if (covers) beginAppearanceTransition(false, animated);
    std::function<void()> settle;
    if (animated && window) {
        settle = animateModalTransition(controller->modalTransitionStyle(), window, presentedView, true);
    }
    // settle runs before finishPresentation, so the view has its final transform or alpha by the
    // time its appearance ends and completion runs.
    UIViewControllerAfterTransition(animated, [me, controller, covers, animated, completion, settle] {
        if (settle) settle();
        me->finishPresentation(controller, covers, animated, completion);
    });
}

void UIViewController::finishPresentation(const Ref<UIViewController>& presented, bool covers, bool,
                                          std::function<void()> completion) {
    presented->beingPresented_ = false;
    // Removing the presenter's view only when the presented view reached a window keeps the
    // presenter visible when nothing was shown over it.
    if (covers && isViewLoaded() && presented->isViewLoaded() && presented->view_->window()) {
        // The covered controller's view leaves the window until the dismissal.
        view_->removeFromSuperview();
    }
    presented->endAppearanceTransition();
    if (covers) endAppearanceTransition();
    if (completion) completion();
}

void UIViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion) {
    if (!presented_) {
        // A presented controller asks its presenter.
        if (auto presenter = presentingViewController()) presenter->dismissViewControllerAnimated(animated, std::move(completion));
        return;
    }
    auto me = self<UIViewController>();
    auto presented = presented_;
    // A chain is torn down from the innermost controller outward: the non-animated dismissal
    // finishes before this call returns.
    if (presented->presented_) presented->dismissViewControllerAnimated(false);
    presented->beingDismissed_ = true;
    bool covers = coversPresenter(presented->modalPresentationStyle());
    Ref<UIWindow> window = presented->isViewLoaded() ? presented->view_->window() : nullptr;
    // The covered view comes back only when it has no superview, as after finishPresentation
    // removed it.
    if (covers && window && isViewLoaded() && !view_->superview()) {
        // Back into the window, below the presented view.
        view_->setFrame(window->bounds());
        window->insertSubviewBelowSubview(view_, presented->view_);
    }
    presented->beginAppearanceTransition(false, animated);
    if (covers) beginAppearanceTransition(true, animated);
    std::function<void()> settle;
    if (animated && window) {
        settle = animateModalTransition(presented->modalTransitionStyle(), window, presented->view_, false);
    }
    UIViewControllerAfterTransition(animated, [me, presented, covers, animated, completion, settle] {
        me->finishDismissal(presented, covers, animated, completion);
        // Here settle runs after finishDismissal has removed the view, resetting its transform or
        // alpha for a later presentation.
        if (settle) settle();
    });
}

void UIViewController::finishDismissal(const Ref<UIViewController>& presented, bool covers, bool,
                                       std::function<void()> completion) {
    if (presented->isViewLoaded()) presented->view_->removeFromSuperview();
    if (presented_ == presented) presented_ = nullptr;
    presented->presenting_.reset();
    presented->beingDismissed_ = false;
    presented->endAppearanceTransition();
    if (covers) endAppearanceTransition();
    if (completion) completion();
}

