#pragma once
// View controllers that tell their subclasses when they appear or disappear for the first time, post
// their appearance on a private notification centre, find their interface file by their own class name
// (with an iPad variant), and can hide the navigation bar or the toolbar while they are on screen and
// restore them afterwards.

#include "Kestrel/Misc/KNotificationCenterOwner.h"
#include "Platform/UIKit/UIViewController.h"

// What the enhanced view, navigation and tab bar controllers share (the protocol of the same name as
// the view controller class): the first-time hooks, empty for subclasses to override, and the flags
// set at the end of the first did-appear and did-disappear.
class KEnhancedUIViewControllerProtocol : public KNotificationCenterOwner {
public:
    virtual void viewWillAppearFirstTime(bool) {}
    virtual void viewDidAppearFirstTime(bool) {}
    virtual void viewWillDisappearFirstTime(bool) {}
    virtual void viewDidDisappearFirstTime(bool) {}
    bool viewHasAlreadyAppeared() const { return viewHasAlreadyAppeared_; }
    bool viewHasAlreadyDisappeared() const { return viewHasAlreadyDisappeared_; }

protected:
    bool viewHasAlreadyAppeared_ = false;
    bool viewHasAlreadyDisappeared_ = false;
};

extern const Ref<NSString> KEnhancedUIViewControllerViewWillAppearNotification;
extern const Ref<NSString> KEnhancedUIViewControllerViewDidAppearNotification;
extern const Ref<NSString> KEnhancedUIViewControllerViewWillDisappearNotification;
extern const Ref<NSString> KEnhancedUIViewControllerViewDidDisappearNotification;

class KEnhancedUIViewController : public UIViewController, public KEnhancedUIViewControllerProtocol {
    K_CLASS(KEnhancedUIViewController, UIViewController)

    // initWithNibName with the class's own name less a trailing "Controller", in the main bundle.
    void initWithDefaultNibNameAndBundle();
    // On an iPad, a name without "~ipad" whose "~ipad" variant exists as a "nib" resource of the bundle
    // (the main bundle when none is given) is replaced by the variant.
    void initWithNibName(const Ref<NSString>& nibName, const Id& bundle) override;
    void setupKEnhancedUIViewController();

    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    bool shouldHideNavigationBar() const { return shouldHideNavigationBar_; }
    // Also makes the controller manage the navigation bar from now on.
    void setShouldHideNavigationBar(bool hide);
    bool shouldAnimateNavigationBarVisiblityChange() const { return shouldAnimateNavigationBarVisiblityChange_; }
    void setShouldAnimateNavigationBarVisiblityChange(bool animate) { shouldAnimateNavigationBarVisiblityChange_ = animate; }
    bool shouldHideToolbar() const { return shouldHideToolbar_; }
    void setShouldHideToolbar(bool hide);
    bool shouldAnimateToolbarVisiblityChange() const { return shouldAnimateToolbarVisiblityChange_; }
    void setShouldAnimateToolbarVisiblityChange(bool animate) { shouldAnimateToolbarVisiblityChange_ = animate; }

protected:
    KEnhancedUIViewController() = default;

private:
    void post(const Ref<NSString>& name);

    bool shouldModifyNavigationBarVisibility_ = false;
    bool shouldHideNavigationBar_ = true;
    bool shouldAnimateNavigationBarVisiblityChange_ = true;
    bool navigationBarWasPreviouslyHidden_ = true;
    bool shouldModifyToolbarVisibility_ = false;
    bool shouldHideToolbar_ = true;
    bool shouldAnimateToolbarVisiblityChange_ = true;
    bool toolbarWasPreviouslyHidden_ = true;
};
