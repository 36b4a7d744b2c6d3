// Navigation controllers: making one, its view and its bars.

#include "Platform/UIKit/UINavigationController.h"

#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIScreen.h"

K_DEFINE_CLASS(UINavigationController)

namespace {
// Room left above the navigation bar, so the bar's top sits at y 20.
constexpr CGFloat kStatusBarHeight = 20;
// One height shared by the navigation bar and the toolbar.
constexpr CGFloat kBarHeight = 44;
}  // namespace

// The default delegate callbacks do nothing, so a delegate overrides only the ones it needs.
void UINavigationControllerDelegate::navigationControllerWillShowViewController(const Ref<UINavigationController>&,
                                                                                const Ref<UIViewController>&, bool) {}
void UINavigationControllerDelegate::navigationControllerDidShowViewController(const Ref<UINavigationController>&,
                                                                               const Ref<UIViewController>&, bool) {}

Ref<UINavigationController> UINavigationController::controllerWithRootViewController(const Ref<UIViewController>& root) {
    auto controller = make<UINavigationController>();
    controller->initWithRootViewController(root);
    return controller;
}

// Both bars are built here at screen width, before any view exists, so pushes made before loadView
// already fill a bar. layoutBars later fixes their frames.
void UINavigationController::initWithNibName(const Ref<NSString>& nibName, const Id& bundle) {
    UIViewController::initWithNibName(nibName, bundle);
    CGFloat width = UIScreen::mainScreen()->bounds().size.width;
    navigationBar_ = UINavigationBar::barWithFrame(CGRectMake(0, kStatusBarHeight, width, kBarHeight));
    Weak<UINavigationController> weak = weakSelf<UINavigationController>();
    // The action holds the controller weakly so the bar it owns does not keep it alive. A tap pops
    // one controller with animation.
    navigationBar_->setBackAction([weak] {
        if (auto navigation = weak.lock()) navigation->popViewControllerAnimated(true);
    });
    toolbar_ = UIToolbar::toolbarWithFrame(CGRectMake(0, 0, width, kBarHeight));
    toolbar_->setHidden(true);
}

void UINavigationController::initWithRootViewController(const Ref<UIViewController>& root) {
    init();
    // The root is pushed without animation, and a null root leaves the stack empty.
    if (root) pushViewController(root, false);
}

void UINavigationController::loadView() {
    auto view = UIView::viewWithFrame(UIScreen::mainScreen()->bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    view->setBackgroundColor(UIColor::whiteColor());
    setView(view);
    // A controller pushed before the view loaded is added now, filling the view and resizing with
    // it.
    if (auto top = topViewController()) {
        top->view()->setFrame(view->bounds());
        top->view()->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        view->addSubview(top->view());
    }
    // The bars are added after the content so they draw above it.
    view->addSubview(navigationBar_);
    view->addSubview(toolbar_);
    layoutBars();
}

void UINavigationController::layoutBars() {
    // Before the view loads there is nothing to place, and loadView calls this again.
    if (!isViewLoaded()) return;
    CGRect b = view()->bounds();
    navigationBar_->setFrame(CGRectMake(0, kStatusBarHeight, b.size.width, kBarHeight));
    navigationBar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleBottomMargin);
    // The toolbar sits on the bottom edge: in a view 480 high its top is at 436.
    toolbar_->setFrame(CGRectMake(0, b.size.height - kBarHeight, b.size.width, kBarHeight));
    toolbar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
    // The bars are raised every time because a newly inserted controller view would otherwise
    // cover them.
    view()->bringSubviewToFront(navigationBar_);
    view()->bringSubviewToFront(toolbar_);
}

// Hiding a bar leaves the content view's frame unchanged, and the animated flag is unused.
void UINavigationController::setNavigationBarHidden(bool hidden, bool) {
    navigationBar_->setHidden(hidden);
    layoutBars();
}

void UINavigationController::setToolbarHidden(bool hidden, bool) {
    toolbar_->setHidden(hidden);
    layoutBars();
}
