#pragma once
// The view component ("view"): owns the application's key window, which the application delegate
// hands over at launch, and decides what it shows while the application starts: the launch user
// interface while the device login checks in, then the main user interface (KAFViewUI switches
// between them). It answers the autorotation questions of the framework's base controllers and of the
// window from the configuration of the running device kind, and owns the view helper that decorates
// the window.
//
// Launch (on the lifecycle's did-finish-launching): the helper decorates the window; with
// "KAF.context.components.view.UI.skipLaunch" the main interface shows at once. Otherwise the launch
// interface shows, and the main interface follows the end of the device login's check-in when a device
// login took part in the launch and has not ended, else as soon as the launch interface has shown. A
// device login takes part only when it was made before did-finish-launching was posted: one made now
// (by this component's own question) has missed its start and will never check in, so it is not waited
// for (KAFDeviceLoginToWaitFor, the rule every component that waits for the check-in follows).

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIInterfaceOrientation.h"
#include "Platform/UIKit/UIKitFwd.h"

class KAFViewHelper;
class KAFViewUI;

class KAFView : public KAFContextComponent {
    K_CLASS(KAFView, KAFContextComponent)

    static Ref<NSString> componentName() { return ns("view"); }
    // Takes the main screen and observes the lifecycle component's did-finish-launching.
    void initWithContext(const Ref<KAFContext>& context) override;
    ~KAFView() override;

    // Made on first use.
    Ref<KAFViewUI> UI();
    Ref<KAFViewHelper> helper();

    const Ref<UIWindow>& keyWindow() const { return keyWindow_; }
    void setKeyWindow(const Ref<UIWindow>& window) { keyWindow_ = window; }
    const Ref<UIScreen>& mainScreen() const { return mainScreen_; }

    // The device kind of the ".%ld" keys: the current device's idiom (0 phone, 1 tablet).
    NSInteger deviceKind() const;

    // Autorotation, from "KAF.context.components.view.autorotation.*.%ld" of the device kind. The mask
    // ORs 1 shifted left by each supported orientation taken modulo 256 (shifts of 32 or more add nothing).
    bool viewControllerShouldAutorotateToInterfaceOrientation(const Ref<UIViewController>& controller,
                                                              UIInterfaceOrientation orientation);
    bool viewControllerShouldAutorotate(const Ref<UIViewController>& controller);
    NSUInteger viewControllerSupportedInterfaceOrientations(const Ref<UIViewController>& controller);
    NSUInteger windowSupportedInterfaceOrientations(const Ref<UIWindow>& window);

    // The launch sequence.
    void appLifecycleApplicationDidFinishLaunchingWithOptions(const Ref<NSNotification>& notification);
    // Both hide the launch interface so that the main one follows.
    void UILaunchDidShow(const Ref<NSNotification>& notification);
    void deviceLoginDidEnd(const Ref<NSNotification>& notification);

protected:
    KAFView() = default;

private:
    Ref<NSArray> supportedInterfaceOrientations();
    NSUInteger supportedInterfaceOrientationMask();

    Ref<UIWindow> keyWindow_;
    Ref<UIScreen> mainScreen_;
    Ref<KAFViewUI> UI_;
    Ref<KAFViewHelper> helper_;
};
