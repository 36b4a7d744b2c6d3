#pragma once
// The framework's application delegate. When launching is about to finish it makes the shared context
// (through appContextClass), and from then on it hands every event of the platform to the context's
// application-lifecycle component, which posts one notification per event. The three events whose
// answer the platform uses answer what the lifecycle component answers, NO when it is switched off.
//
// At did-finish-launching the delegate makes the key window (an enhanced window over the main screen),
// makes it key and gives it to the view component, which shows the launch and main user interfaces in
// it; the view component also answers which orientations the window supports.

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Platform/UIKit/UIApplication.h"

class KAFAppLifecycle;

class KAFApplicationDelegate : public UIResponder, public UIApplicationDelegate {
    K_CLASS(KAFApplicationDelegate, UIResponder)

    void applicationDidFinishLaunching(const Ref<UIApplication>& application) override;
    bool applicationWillFinishLaunchingWithOptions(const Ref<UIApplication>& application,
                                                   const Ref<NSDictionary>& launchOptions) override;
    bool applicationDidFinishLaunchingWithOptions(const Ref<UIApplication>& application,
                                                  const Ref<NSDictionary>& launchOptions) override;
    void applicationDidBecomeActive(const Ref<UIApplication>& application) override;
    void applicationWillResignActive(const Ref<UIApplication>& application) override;
    bool applicationOpenURLSourceApplicationAnnotation(const Ref<UIApplication>& application, const Ref<NSURL>& url,
                                                       const Ref<NSString>& sourceApplication,
                                                       const Id& annotation) override;
    void applicationDidReceiveMemoryWarning(const Ref<UIApplication>& application) override;
    void applicationWillTerminate(const Ref<UIApplication>& application) override;
    void applicationSignificantTimeChange(const Ref<UIApplication>& application) override;
    void applicationWillChangeStatusBarOrientationDuration(const Ref<UIApplication>& application,
                                                           UIInterfaceOrientation newStatusBarOrientation,
                                                           NSTimeInterval duration) override;
    void applicationDidChangeStatusBarOrientation(const Ref<UIApplication>& application,
                                                  UIInterfaceOrientation oldStatusBarOrientation) override;
    void applicationWillChangeStatusBarFrame(const Ref<UIApplication>& application, CGRect newStatusBarFrame) override;
    void applicationDidChangeStatusBarFrame(const Ref<UIApplication>& application, CGRect oldStatusBarFrame) override;
    void applicationDidRegisterUserNotificationSettings(const Ref<UIApplication>& application,
                                                        const Id& notificationSettings) override;
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(const Ref<UIApplication>& application,
                                                                     const Ref<NSData>& deviceToken) override;
    void applicationDidFailToRegisterForRemoteNotificationsWithError(const Ref<UIApplication>& application,
                                                                     const Ref<NSError>& error) override;
    void applicationDidReceiveRemoteNotification(const Ref<UIApplication>& application,
                                                 const Ref<NSDictionary>& userInfo) override;
    void applicationDidReceiveLocalNotification(const Ref<UIApplication>& application, const Id& notification) override;
    void applicationDidEnterBackground(const Ref<UIApplication>& application) override;
    void applicationWillEnterForeground(const Ref<UIApplication>& application) override;
    void applicationProtectedDataWillBecomeUnavailable(const Ref<UIApplication>& application) override;
    void applicationProtectedDataDidBecomeAvailable(const Ref<UIApplication>& application) override;
    // What the view component of the shared context allows for the window; nothing while there is none.
    NSUInteger applicationSupportedInterfaceOrientationsForWindow(const Ref<UIApplication>& application,
                                                                  const Ref<UIWindow>& window) override;

    // The lifecycle component of the shared context; nil while it is switched off.
    Ref<KAFAppLifecycle> appLifecycle();
    // The class through which the delegate reaches the shared context: KAFContext.
    virtual Class appContextClass();

    Ref<UIWindow> window() const override { return window_; }
    void setWindow(const Ref<UIWindow>& window) override { window_ = window; }

protected:
    KAFApplicationDelegate() = default;

private:
    Ref<UIWindow> window_;
};
