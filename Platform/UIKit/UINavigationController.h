#pragma once
// Navigation controllers: a stack of view controllers, the top one's view shown under a navigation bar
// and over an optional toolbar. Pushing and popping move the appearance callbacks from one controller
// to the other when the navigation controller is on screen, and tell the delegate before and after.

#include "Platform/UIKit/UINavigationBar.h"
#include "Platform/UIKit/UIToolbar.h"
#include "Platform/UIKit/UIViewController.h"

class UINavigationController;

inline constexpr NSTimeInterval UINavigationControllerHideShowBarDuration = 0.2;

class UINavigationControllerDelegate {
public:
    virtual ~UINavigationControllerDelegate() = default;
    virtual void navigationControllerWillShowViewController(const Ref<UINavigationController>& navigationController,
                                                            const Ref<UIViewController>& viewController, bool animated);
    virtual void navigationControllerDidShowViewController(const Ref<UINavigationController>& navigationController,
                                                           const Ref<UIViewController>& viewController, bool animated);
};

class UINavigationController : public UIViewController {
    K_CLASS(UINavigationController, UIViewController)
    static Ref<UINavigationController> controllerWithRootViewController(const Ref<UIViewController>& root);

    void initWithNibName(const Ref<NSString>& nibName, const Id& bundle) override;
    void initWithRootViewController(const Ref<UIViewController>& root);
    void loadView() override;

    Ref<NSArray> viewControllers() const;
    void setViewControllers(const Ref<NSArray>& controllers, bool animated = false);
    void pushViewController(const Ref<UIViewController>& controller, bool animated);
    // The controller popped, nil at the root.
    Ref<UIViewController> popViewControllerAnimated(bool animated);
    Ref<NSArray> popToRootViewControllerAnimated(bool animated);
    Ref<NSArray> popToViewController(const Ref<UIViewController>& controller, bool animated);
    Ref<UIViewController> topViewController() const;
    // The controller presented over the top one, else the top one.
    Ref<UIViewController> visibleViewController() const;

    const Ref<UINavigationBar>& navigationBar() const { return navigationBar_; }
    bool isNavigationBarHidden() const { return navigationBar_->isHidden(); }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    const Ref<UIToolbar>& toolbar() const { return toolbar_; }
    bool isToolbarHidden() const { return toolbar_->isHidden(); }
    void setToolbarHidden(bool hidden, bool animated = false);
    Ref<UINavigationControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<UINavigationControllerDelegate>& delegate) { delegate_ = delegate; }

protected:
    UINavigationController() = default;
    std::vector<Ref<UIViewController>> childViewControllersForAppearance() const override;

private:
    void layoutBars();
    // Replaces the shown controller, with the appearance callbacks when on screen.
    void transition(const Ref<UIViewController>& from, const Ref<UIViewController>& to, bool animated, bool forward,
                    std::vector<Ref<UIViewController>> removed);

    std::vector<Ref<UIViewController>> stack_;
    Ref<UINavigationBar> navigationBar_;
    Ref<UIToolbar> toolbar_;
    Weak<UINavigationControllerDelegate> delegate_;
};
