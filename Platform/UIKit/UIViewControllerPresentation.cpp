// Presenting and dismissing view controllers, and the pause that an animated transition takes.
#include "Platform/UIKit/UIViewController.h"

#include "Platform/Foundation/NSTimer.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIKitLog.h"
#include "Platform/UIKit/UIWindow.h"

K_DEFINE_CLASS(UIPopoverPresentationController)

Ref<UIPopoverPresentationController> UIPopoverPresentationController::controller() {
    return make<UIPopoverPresentationController>();
}

void UIViewControllerAfterTransition(bool animated, std::function<void()> block) {
    if (!animated) {
        block();
        return;
    }
    auto application = UIApplication::sharedApplication();
    application->beginIgnoringInteractionEvents();
    NSTimer::scheduledTimerWithTimeInterval(kUITransitionDuration, false, [application, block](const Ref<NSTimer>&) {
        application->endIgnoringInteractionEvents();
        block();
    });
}

namespace {
bool coversPresenter(UIModalPresentationStyle style) {
    return style == UIModalPresentationFullScreen || style == UIModalPresentationPageSheet ||
           style == UIModalPresentationFormSheet || style == UIModalPresentationCurrentContext;
}
}  // namespace

Ref<UIPopoverPresentationController> UIViewController::popoverPresentationController() {
    if (!popover_) popover_ = UIPopoverPresentationController::controller();
    return popover_;
}

void UIViewController::presentViewController(const Ref<UIViewController>& controller, bool animated,
                                             std::function<void()> completion) {
    if (!controller || presented_ || controller->presentingViewController()) {
        UIKitLog("Attempt to present %@ on %@ which is already presenting or presented", controller, self());
        return;
    }
    auto me = self<UIViewController>();
    Ref<UIWindow> window = isViewLoaded() ? view_->window() : nullptr;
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
    if (covers) beginAppearanceTransition(false, animated);
    if (animated && window) {
        // The presented view rises from the bottom of the window.
        CGPoint centre = presentedView->center();
        presentedView->setCenter({centre.x, centre.y + window->bounds().size.height});
        UIView::animateWithDuration(kUITransitionDuration, [&] { presentedView->setCenter(centre); });
    }
    UIViewControllerAfterTransition(animated, [me, controller, covers, animated, completion] {
        me->finishPresentation(controller, covers, animated, completion);
    });
}

void UIViewController::finishPresentation(const Ref<UIViewController>& presented, bool covers, bool,
                                          std::function<void()> completion) {
    presented->beingPresented_ = false;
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
    if (presented->presented_) presented->dismissViewControllerAnimated(false);
    presented->beingDismissed_ = true;
    bool covers = coversPresenter(presented->modalPresentationStyle());
    Ref<UIWindow> window = presented->isViewLoaded() ? presented->view_->window() : nullptr;
    if (covers && window && isViewLoaded() && !view_->superview()) {
        // Back into the window, below the presented view.
        view_->setFrame(window->bounds());
        window->insertSubviewBelowSubview(view_, presented->view_);
    }
    presented->beginAppearanceTransition(false, animated);
    if (covers) beginAppearanceTransition(true, animated);
    if (animated && window) {
        auto presentedView = presented->view_;
        CGPoint centre = presentedView->center();
        UIView::animateWithDuration(kUITransitionDuration,
                                    [&] { presentedView->setCenter({centre.x, centre.y + window->bounds().size.height}); });
    }
    UIViewControllerAfterTransition(animated, [me, presented, covers, animated, completion] {
        me->finishDismissal(presented, covers, animated, completion);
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

