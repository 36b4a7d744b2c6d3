#pragma once
// Switches the key window between the launch and the main user interface and announces every step on
// the context's centre (sender: this object, no userInfo). Each interface's will-show makes its view
// controller the root view controller; its did-hide clears it again, so between the launch interface's
// did-hide and the main interface's will-show the window has no root view controller. When this object
// goes, the window gives up the root view controller it set, unless another has taken its place.
//
// A normal start: launch will-show, did-show; then launch will-hide, did-hide; main will-show, did-show
// ("KAFViewUIMainDidShowNotification": the application's screens are up). When the launch interface is
// asked to hide while its show animation still runs, it hides once it has shown, so that the steps keep
// that order.

#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/UIKitFwd.h"

class KAFView;
class KAFViewUIComponent;

extern const Ref<NSString> KAFViewUILaunchWillShowNotification;
extern const Ref<NSString> KAFViewUILaunchDidShowNotification;
extern const Ref<NSString> KAFViewUILaunchWillHideNotification;
extern const Ref<NSString> KAFViewUILaunchDidHideNotification;
extern const Ref<NSString> KAFViewUIMainWillShowNotification;
extern const Ref<NSString> KAFViewUIMainDidShowNotification;
extern const Ref<NSString> KAFViewUIMainWillHideNotification;
extern const Ref<NSString> KAFViewUIMainDidHideNotification;

class KAFViewUI : public NSObject {
    K_CLASS(KAFViewUI, NSObject)
    static Ref<KAFViewUI> UIWithView(const Ref<KAFView>& view);
    // Keeps the view component without owning it.
    void initWithView(const Ref<KAFView>& view);
    ~KAFViewUI() override;

    Ref<KAFView> view() const { return view_.lock(); }

    // Made on first use from the class at "KAF.context.components.view.UI.launch.class" (or ".main.class");
    // a class that is missing or not a registered KAFViewUIComponent raises KInvalidArgumentException for
    // "configuration.plist:<key path>".
    Ref<KAFViewUIComponent> launch();
    Ref<KAFViewUIComponent> main();

    const Ref<UIViewController>& rootViewController() const { return rootViewController_; }
    // Nothing when it is the current one; else kept and given to the key window (nil clears it).
    void setRootViewController(const Ref<UIViewController>& controller);

    // Follows the launch interface's steps, shows it and makes the window key and visible.
    void showLaunch();
    // Follows the main interface's steps. Immediately: shows it and makes the window key and visible;
    // otherwise hides the launch interface, and the main one shows when that has hidden.
    void showMain(bool immediately);

    // Observers of the interfaces' steps.
    void launchWillShow(const Ref<NSNotification>& notification);
    void launchDidShow(const Ref<NSNotification>& notification);
    void launchWillHide(const Ref<NSNotification>& notification);
    void launchDidHide(const Ref<NSNotification>& notification);
    void mainWillShow(const Ref<NSNotification>& notification);
    void mainDidShow(const Ref<NSNotification>& notification);
    void mainWillHide(const Ref<NSNotification>& notification);
    void mainDidHide(const Ref<NSNotification>& notification);

protected:
    KAFViewUI() = default;

private:
    using Observer = void (KAFViewUI::*)(const Ref<NSNotification>&);
    Ref<KAFViewUIComponent> makeComponent(const Ref<NSString>& keyPath, const char* selector);
    Ref<NSNotificationCenter> center() const;
    void observe(const Ref<KAFViewUIComponent>& component, Observer willShow, Observer didShow, Observer willHide,
                 Observer didHide);
    void stopObserving(const Ref<KAFViewUIComponent>& component);
    void post(const Ref<NSString>& name);
    void makeKeyWindowVisible();

    Weak<KAFView> view_;
    Ref<KAFViewUIComponent> launch_;
    Ref<KAFViewUIComponent> main_;
    Ref<UIViewController> rootViewController_;
    // The window last given a root view controller, cleared of it when this object goes.
    Weak<UIWindow> window_;
    // Between the launch interface's will-show and did-show, and a hide asked for meanwhile.
    bool launchShowing_ = false;
    bool hideLaunchWhenShown_ = false;
};
