// Navigation controllers: the stack of view controllers, pushes, pops and the transitions between the
// controllers shown.

#include "Platform/UIKit/UINavigationController.h"

#include <algorithm>

#include "Platform/Foundation/NSArray.h"
#include "Platform/UIKit/UIKitLog.h"

// A new array of the stack, root first.
Ref<NSArray> UINavigationController::viewControllers() const {
    return NSArray::arrayWithVector(std::vector<Id>(stack_.begin(), stack_.end()));
}

Ref<UIViewController> UINavigationController::topViewController() const {
    return stack_.empty() ? nullptr : stack_.back();
}

Ref<UIViewController> UINavigationController::visibleViewController() const {
    if (presentedViewController()) return presentedViewController();
    return topViewController();
}

// Returns just the top controller, or nothing when the stack is empty.
std::vector<Ref<UIViewController>> UINavigationController::childViewControllersForAppearance() const {
    if (auto top = topViewController()) return {top};
    return {};
}

// Rebuilds the bar from the whole stack and shows the new top's toolbar items. Only when the view
// is loaded does it then swap views, slide, send the delegate and appearance calls, and finally
// detach removed controllers. removed is taken by value because the after-transition block keeps
// its own copy.
void UINavigationController::transition(const Ref<UIViewController>& from, const Ref<UIViewController>& to,
                                        bool animated, bool forward, std::vector<Ref<UIViewController>> removed) {
    auto me = self<UINavigationController>();
    if (to) {
        // Clearing and pushing each controller's item keeps the bar's stack equal to the
        // controller stack. With no new top, for example an emptied stack, the bar keeps its old
        // items.
        navigationBar_->setItems(nullptr);
        for (auto& controller : stack_) navigationBar_->pushNavigationItem(controller->navigationItem());
        toolbar_->setItems(to->toolbarItems());
    }
    // Without a view nothing is shown, so removed controllers leave their parent at once and the
    // delegate hears nothing.
    if (!isViewLoaded()) {
        for (auto& controller : removed) controller->removeFromParentViewController();
        return;
    }
    if (to && from != to) {
        if (auto d = delegate()) d->navigationControllerWillShowViewController(me, to, animated);
    }
    // Read once so the begin and end appearance calls stay paired even if visibility changes
    // before the block runs.
    bool onScreen = isViewVisible();
    if (to && from != to) {
        auto toView = to->view();
        toView->setFrame(view()->bounds());
        toView->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        // Going forward the new view goes above the old one; going back it goes below, so the old
        // view covers it while sliding away. If the old view is not in this view, the new one is
        // simply added.
        if (from && from->isViewLoaded() && from->view()->superview() == view()) {
            if (forward) {
                view()->insertSubviewAboveSubview(toView, from->view());
            } else {
                view()->insertSubviewBelowSubview(toView, from->view());
            }
        } else {
            view()->addSubview(toView);
        }
        // Raises the bars above the view just inserted.
        layoutBars();
        if (animated && onScreen) {
            // Forward, the new view slides in from the right; back, the old one slides out to the right.
            CGFloat width = view()->bounds().size.width;
            // A back transition with no old controller has nothing to move.
            Ref<UIView> moving = forward ? toView : from ? from->view() : nullptr;
            if (moving) {
                CGPoint centre = moving->center();
                // Going forward, the new view starts one width to the right: at width 320 a centre
                // x of 160 starts at 480 and slides to 160. Going back, the old view slides from
                // 160 to 480.
                if (forward) moving->setCenter({centre.x + width, centre.y});
                UIView::animateWithDuration(kUITransitionDuration, [&] {
                    moving->setCenter(forward ? centre : CGPoint{centre.x + width, centre.y});
                });
            }
        }
    }
    // The appearance calls are skipped off screen, or when the top did not change, such as
    // setViewControllers keeping the same top.
    if (onScreen && from != to) {
        if (from) from->beginAppearanceTransition(false, animated);
        if (to) to->beginAppearanceTransition(true, animated);
    }
    // The block captures me, so the controller stays alive until it runs. It removes the old view,
    // ends the appearance calls, detaches removed controllers and tells the delegate the new top
    // is shown.
    UIViewControllerAfterTransition(animated && onScreen, [me, from, to, onScreen, animated, removed] {
        if (from && from != to && from->isViewLoaded()) from->view()->removeFromSuperview();
        if (onScreen && from != to) {
            if (from) from->endAppearanceTransition();
            if (to) to->endAppearanceTransition();
        }
        for (auto& controller : removed) {
            // A removed controller's view is detached only if it is still inside this view, since
            // it may never have loaded or may already be gone.
            if (controller->isViewLoaded() && controller->view()->superview() == me->view()) {
                controller->view()->removeFromSuperview();
            }
            controller->removeFromParentViewController();
        }
        if (to && from != to) {
            if (auto d = me->delegate()) d->navigationControllerDidShowViewController(me, to, animated);
        }
    });
}

void UINavigationController::pushViewController(const Ref<UIViewController>& controller, bool animated) {
    if (!controller) return;
    // Pushing a controller already in the stack only logs a message and changes nothing.
    if (std::find(stack_.begin(), stack_.end(), controller) != stack_.end()) {
        UIKitLog("Pushing the same view controller instance more than once is not supported (%@)", controller);
        return;
    }
    auto from = topViewController();
    // The parent link and the stack come first so transition sees the new top, and
    // didMoveToParentViewController follows it.
    addChildViewController(controller);
    stack_.push_back(controller);
    transition(from, controller, animated, true, {});
    controller->didMoveToParentViewController(self<UIViewController>());
}

Ref<UIViewController> UINavigationController::popViewControllerAnimated(bool animated) {
    // The root is never popped: with fewer than two controllers nothing changes and null is
    // returned.
    if (stack_.size() < 2) return nullptr;
    auto from = stack_.back();
    stack_.pop_back();
    // willMoveToParentViewController is sent before the transition. removeFromParentViewController
    // follows inside it, at once when the view is unloaded or else in the after block.
    from->willMoveToParentViewController(nullptr);
    transition(from, stack_.back(), animated, false, {from});
    return from;
}

Ref<NSArray> UINavigationController::popToViewController(const Ref<UIViewController>& controller, bool animated) {
    auto it = std::find(stack_.begin(), stack_.end(), controller);
    // If the target is not found or is already the top, nothing is popped and the result is an
    // empty array.
    if (it == stack_.end() || it + 1 == stack_.end()) return NSArray::array();
    // Collects everything above the target, bottom first: with stack A, B, C, D and target B,
    // removed is C, D and from is D.
    std::vector<Ref<UIViewController>> removed(it + 1, stack_.end());
    auto from = stack_.back();
    stack_.erase(it + 1, stack_.end());
    for (auto& c : removed) c->willMoveToParentViewController(nullptr);
    transition(from, stack_.back(), animated, false, removed);
    return NSArray::arrayWithVector(std::vector<Id>(removed.begin(), removed.end()));
}

Ref<NSArray> UINavigationController::popToRootViewControllerAnimated(bool animated) {
    // An empty stack returns an empty array. A stack holding only the root returns one from
    // popToViewController.
    if (stack_.empty()) return NSArray::array();
    return popToViewController(stack_.front(), animated);
}

// Objects that are not view controllers are dropped. Controllers missing from the new list become
// removed, so they lose their parent after the transition.
void UINavigationController::setViewControllers(const Ref<NSArray>& controllers, bool animated) {
    std::vector<Ref<UIViewController>> next;
    if (controllers) {
        for (const Id& object : *controllers) {
            if (auto c = as<UIViewController>(object)) next.push_back(c);
        }
    }
    auto from = topViewController();
    std::vector<Ref<UIViewController>> removed;
    for (auto& c : stack_) {
        if (std::find(next.begin(), next.end(), c) == next.end()) removed.push_back(c);
    }
    // addChildViewController is sent to every controller in the new list, including ones already
    // in the stack.
    for (auto& c : next) addChildViewController(c);
    stack_ = next;
    // Always treated as forward, so the new top slides in from the right even if it sat lower in
    // the old stack.
    transition(from, topViewController(), animated, true, removed);
}

