#include "Platform/UIKit/UIViewController.h"

#include "Platform/Foundation/NSTimer.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIKitLog.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UITabBarController.h"
#include "Platform/UIKit/UIWindow.h"

K_DEFINE_CLASS(UIViewController)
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

Ref<UIViewController> UIViewController::controller() {
    auto controller = make<UIViewController>();
    controller->init();
    return controller;
}

void UIViewController::init() { initWithNibName(nullptr, nullptr); }

void UIViewController::initWithNibName(const Ref<NSString>& nibName, const Id& bundle) {
    nibName_ = nibName;
    nibBundle_ = bundle;
}

Ref<UIView> UIViewController::view() {
    if (!view_) {
        loadView();
        if (!view_) setView(UIView::viewWithFrame(UIScreen::mainScreen()->applicationFrame()));
        viewDidLoad();
    }
    return view_;
}

void UIViewController::setView(const Ref<UIView>& view) {
    if (view_) view_->setViewController(Weak<UIViewController>());
    view_ = view;
    if (view_) view_->setViewController(weakSelf<UIViewController>());
}

void UIViewController::loadView() {
    auto view = UIView::viewWithFrame(UIScreen::mainScreen()->applicationFrame());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(view);
}

void UIViewController::viewWillAppear(bool) {}
void UIViewController::viewDidAppear(bool) {}
void UIViewController::viewWillDisappear(bool) {}
void UIViewController::viewDidDisappear(bool) {}

void UIViewController::setTitle(const Ref<NSString>& title) {
    title_ = title;
    if (navigationItem_) navigationItem_->setTitle(title);
}

Ref<UINavigationItem> UIViewController::navigationItem() {
    if (!navigationItem_) navigationItem_ = UINavigationItem::itemWithTitle(title_);
    return navigationItem_;
}

void UIViewController::setToolbarItems(const Ref<NSArray>& items, bool animated) {
    toolbarItems_ = items;
    if (auto navigation = navigationController()) {
        if (navigation->topViewController().get() == this) navigation->toolbar()->setItems(items, animated);
    }
}

void UIViewController::addChildViewController(const Ref<UIViewController>& child) {
    if (!child || child.get() == this) return;
    if (child->parentViewController().get() == this) return;
    child->willMoveToParentViewController(self<UIViewController>());
    child->removeFromParentViewController();
    children_.push_back(child);
    child->parent_ = weakSelf<UIViewController>();
}

void UIViewController::removeFromParentViewController() {
    auto parent = parentViewController();
    if (!parent) return;
    auto keep = self<UIViewController>();
    std::erase(parent->children_, keep);
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

void UIViewController::willMoveToParentViewController(const Ref<UIViewController>&) {}
void UIViewController::didMoveToParentViewController(const Ref<UIViewController>&) {}

Ref<UINavigationController> UIViewController::navigationController() const {
    for (auto parent = parentViewController(); parent; parent = parent->parentViewController()) {
        if (auto navigation = as<UINavigationController>(parent)) return navigation;
    }
    return nullptr;
}

Ref<UITabBarController> UIViewController::tabBarController() const {
    for (auto parent = parentViewController(); parent; parent = parent->parentViewController()) {
        if (auto tabs = as<UITabBarController>(parent)) return tabs;
    }
    return nullptr;
}

void UIViewController::beginAppearanceTransition(bool appearing, bool animated) {
    appearanceAnimated_ = animated;
    if (appearing) {
        if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
        appearance_ = Appearance::Appearing;
        view();
        viewWillAppear(animated);
    } else {
        if (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing) return;
        appearance_ = Appearance::Disappearing;
        viewWillDisappear(animated);
    }
    for (auto& child : childViewControllersForAppearance()) child->beginAppearanceTransition(appearing, animated);
}

void UIViewController::endAppearanceTransition() {
    if (appearance_ == Appearance::Appearing) {
        appearance_ = Appearance::Appeared;
        viewDidAppear(appearanceAnimated_);
    } else if (appearance_ == Appearance::Disappearing) {
        appearance_ = Appearance::Disappeared;
        viewDidDisappear(appearanceAnimated_);
    } else {
        return;
    }
    for (auto& child : childViewControllersForAppearance()) child->endAppearanceTransition();
}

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

UIInterfaceOrientation UIViewController::interfaceOrientation() const {
    return UIApplication::sharedApplication()->statusBarOrientation();
}

Ref<UIResponder> UIViewController::nextResponder() const {
    if (view_) {
        if (auto superview = view_->superview()) return superview;
    }
    return parentViewController();
}
