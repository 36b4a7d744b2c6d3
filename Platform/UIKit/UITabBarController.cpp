/*
 * Holds child view controllers and a bar of their titles; the selected child's view fills the
 * controller's view above a 49-point bar. Both setViewControllers and setSelectedIndex go through
 * show, which swaps the child views and, while visible, wraps the swap in appearance transitions.
 * Before the view loads, show does nothing, and loadView shows the selected child instead.
 */
#include "Platform/UIKit/UITabBarController.h"

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIScreen.h"

K_DEFINE_CLASS(UITabBarController)

namespace {
constexpr CGFloat kTabBarHeight = 49;
}  // namespace

Ref<UITabBarController> UITabBarController::controller() {
    auto controller = make<UITabBarController>();
    controller->init();
    return controller;
}

void UITabBarController::initWithNibName(const Ref<NSString>& nibName, const Id& bundle) {
    UIViewController::initWithNibName(nibName, bundle);
    CGRect screen = UIScreen::mainScreen()->bounds();
    // On a 320 x 480 screen the bar's frame is (0, 431, 320, 49).
    tabBar_ = UITabBar::barWithFrame(CGRectMake(0, screen.size.height - kTabBarHeight, screen.size.width, kTabBarHeight));
    tabBar_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleTopMargin);
}

void UITabBarController::loadView() {
    auto view = UIView::viewWithFrame(UIScreen::mainScreen()->bounds());
    view->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    setView(view);
    view->addSubview(tabBar_);
    // Children set before loading were skipped by show, so the selected one is added now, with
    // nothing to remove.
    if (auto selected = selectedViewController()) show(nullptr, selected);
}

Ref<NSArray> UITabBarController::viewControllers() const {
    return NSArray::arrayWithVector(std::vector<Id>(controllers_.begin(), controllers_.end()));
}

void UITabBarController::setViewControllers(const Ref<NSArray>& controllers, bool) {
    auto from = selectedViewController();
    for (auto& c : controllers_) c->removeFromParentViewController();
    controllers_.clear();
    auto titles = NSMutableArray::array();
    if (controllers) {
        for (const Id& object : *controllers) {
            auto c = as<UIViewController>(object);
            // Objects that are not view controllers are skipped, so titles stays at one per child,
            // with an empty string for an untitled one.
            if (!c) continue;
            addChildViewController(c);
            controllers_.push_back(c);
            titles->addObject(c->title() ? c->title() : ns(""));
        }
    }
    tabBar_->setTitles(titles);
    // The selection always resets to the first child; with an empty list, show only removes the
    // old view.
    selectedIndex_ = 0;
    tabBar_->setSelectedIndex(0);
    show(from, selectedViewController());
}

Ref<UIViewController> UITabBarController::selectedViewController() const {
    return selectedIndex_ < controllers_.size() ? controllers_[selectedIndex_] : nullptr;
}

void UITabBarController::setSelectedIndex(NSUInteger index) {
    // Out-of-range and unchanged indexes are ignored.
    if (index >= controllers_.size() || index == selectedIndex_) return;
    auto from = selectedViewController();
    selectedIndex_ = index;
    tabBar_->setSelectedIndex(NSInteger(index));
    show(from, selectedViewController());
}

void UITabBarController::setSelectedViewController(const Ref<UIViewController>& controller) {
    auto it = std::find(controllers_.begin(), controllers_.end(), controller);
    if (it != controllers_.end()) setSelectedIndex(NSUInteger(it - controllers_.begin()));
}

std::vector<Ref<UIViewController>> UITabBarController::childViewControllersForAppearance() const {
    if (auto selected = selectedViewController()) return {selected};
    return {};
}

void UITabBarController::show(const Ref<UIViewController>& from, const Ref<UIViewController>& to) {
    if (!isViewLoaded() || from == to) return;
    bool onScreen = isViewVisible();
    // The order of appearance calls while visible: the old child begins leaving, the new one
    // begins appearing once its view is in, then the old one ends, then the new one ends.
    if (onScreen && from) from->beginAppearanceTransition(false, false);
    if (from && from->isViewLoaded()) from->view()->removeFromSuperview();
    if (to) {
        CGRect b = view()->bounds();
        // A 320 x 480 view gives the child 320 x 431; inserting it below the bar keeps the bar on
        // top.
        to->view()->setFrame(CGRectMake(0, 0, b.size.width, b.size.height - kTabBarHeight));
        to->view()->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        view()->insertSubviewBelowSubview(to->view(), tabBar_);
        if (onScreen) to->beginAppearanceTransition(true, false);
    }
    if (onScreen && from) from->endAppearanceTransition();
    if (onScreen && to) to->endAppearanceTransition();
}
