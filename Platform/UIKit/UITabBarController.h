#pragma once
// Tab bar controllers: several view controllers, the selected one's view shown over a tab bar; selecting
// another moves the appearance callbacks from one to the other when on screen.

#include "Platform/UIKit/UITabBar.h"
#include "Platform/UIKit/UIViewController.h"

class UITabBarController : public UIViewController {
    K_CLASS(UITabBarController, UIViewController)
    static Ref<UITabBarController> controller();
    void initWithNibName(const Ref<NSString>& nibName, const Id& bundle) override;
    void loadView() override;

    Ref<NSArray> viewControllers() const;
    void setViewControllers(const Ref<NSArray>& controllers, bool animated = false);
    NSUInteger selectedIndex() const { return selectedIndex_; }
    void setSelectedIndex(NSUInteger index);
    Ref<UIViewController> selectedViewController() const;
    void setSelectedViewController(const Ref<UIViewController>& controller);
    const Ref<UITabBar>& tabBar() const { return tabBar_; }

protected:
    UITabBarController() = default;
    std::vector<Ref<UIViewController>> childViewControllersForAppearance() const override;

private:
    void show(const Ref<UIViewController>& from, const Ref<UIViewController>& to);

    std::vector<Ref<UIViewController>> controllers_;
    NSUInteger selectedIndex_ = 0;
    Ref<UITabBar> tabBar_;
};
