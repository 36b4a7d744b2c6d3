/*
 * Gives view controllers a view loaded on first request, a containment tree, appearance
 * transitions and a place in the responder chain. view() runs loadView and then viewDidLoad once,
 * when no view is set yet. beginAppearanceTransition and endAppearanceTransition move a controller
 * through Disappeared, Appearing, Appeared and Disappearing, calling its own callback before
 * passing the same step to childViewControllersForAppearance. Navigation and tab bar lookups walk
 * the weak parent links upward.
 */
#include "Platform/UIKit/UIViewController.h"

#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UITabBarController.h"

K_DEFINE_CLASS(UIViewController)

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
        // A loadView override that sets no view still leaves one, a plain view of the application
        // frame, so viewDidLoad and callers always get a view.
        if (!view_) setView(UIView::viewWithFrame(UIScreen::mainScreen()->applicationFrame()));
        viewDidLoad();
    }
    return view_;
}

void UIViewController::setView(const Ref<UIView>& view) {
    // The old view's link back is cleared first, so it no longer names this controller.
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
    // Adding a child this controller already holds does nothing, so children_ gets no duplicate
    // and willMove is not sent again.
    if (child->parentViewController().get() == this) return;
    child->willMoveToParentViewController(self<UIViewController>());
    // Detaches the child from any earlier parent, which then gets didMove(nullptr); willMove was
    // already sent with the new parent.
    child->removeFromParentViewController();
    children_.push_back(child);
    child->parent_ = weakSelf<UIViewController>();
}

void UIViewController::removeFromParentViewController() {
    auto parent = parentViewController();
    if (!parent) return;
    // Holds a strong reference so that erasing the parent's entry cannot release this controller
    // mid-call.
    auto keep = self<UIViewController>();
    std::erase(parent->children_, keep);
    parent_.reset();
    didMoveToParentViewController(nullptr);
}

void UIViewController::willMoveToParentViewController(const Ref<UIViewController>&) {}
void UIViewController::didMoveToParentViewController(const Ref<UIViewController>&) {}

Ref<UINavigationController> UIViewController::navigationController() const {
    // The walk starts at the parent, so a navigation controller's own navigationController() is
    // the nearest one enclosing it.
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
    // Kept for endAppearanceTransition, which passes it to the did-callback.
    appearanceAnimated_ = animated;
    if (appearing) {
        // A repeated begin in the same direction returns before the children are reached, so each
        // will-callback runs once per transition.
        if (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing) return;
        appearance_ = Appearance::Appearing;
        // Loads the view, if needed, before viewWillAppear runs.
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
        // With no transition begun, no callback runs and the children are not visited.
        return;
    }
    for (auto& child : childViewControllersForAppearance()) child->endAppearanceTransition();
}

UIInterfaceOrientation UIViewController::interfaceOrientation() const {
    return UIApplication::sharedApplication()->statusBarOrientation();
}

Ref<UIResponder> UIViewController::nextResponder() const {
    // The superview comes first; a controller with no view, or whose view has no superview, hands
    // on to its parent controller.
    if (view_) {
        if (auto superview = view_->superview()) return superview;
    }
    return parentViewController();
}
