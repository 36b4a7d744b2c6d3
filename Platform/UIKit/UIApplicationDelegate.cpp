// What the platform does for an application delegate that does not implement a method.
#include "Platform/UIKit/UIApplication.h"

// Every default here either does nothing or returns a neutral value, so a delegate subclass
// overrides only the events it cares about.
void UIApplicationDelegate::applicationDidFinishLaunching(const Ref<UIApplication>&) {}
bool UIApplicationDelegate::applicationWillFinishLaunchingWithOptions(const Ref<UIApplication>&,
                                                                      const Ref<NSDictionary>&) {
    // Returns true for a delegate that has nothing to say about launching with options.
    return true;
}
// The default forwards to applicationDidFinishLaunching, so a subclass that overrides only that
// method still hears of the launch; a subclass that overrides this one must call it itself if it
// still wants the older hook to run.
bool UIApplicationDelegate::applicationDidFinishLaunchingWithOptions(const Ref<UIApplication>& application,
                                                                     const Ref<NSDictionary>&) {
    // A delegate with only the older launch method gets that one.
    applicationDidFinishLaunching(application);
    return true;
}
// Activation, termination, status bar, notification and protected-data events are all ignored
// unless a subclass overrides them.
void UIApplicationDelegate::applicationDidBecomeActive(const Ref<UIApplication>&) {}
void UIApplicationDelegate::applicationWillResignActive(const Ref<UIApplication>&) {}
// False by default: the delegate handles no URL unless it overrides this method.
bool UIApplicationDelegate::applicationHandleOpenURL(const Ref<UIApplication>&, const Ref<NSURL>&) { return false; }
bool UIApplicationDelegate::applicationOpenURLSourceApplicationAnnotation(const Ref<UIApplication>& application,
                                                                          const Ref<NSURL>& url,
                                                                          const Ref<NSString>&, const Id&) {
    // The source application and annotation are dropped here, so a delegate that overrides only
    // applicationHandleOpenURL still receives URLs opened with a source, and its answer becomes
    // this method's answer.
    return applicationHandleOpenURL(application, url);
}
void UIApplicationDelegate::applicationDidReceiveMemoryWarning(const Ref<UIApplication>&) {}
void UIApplicationDelegate::applicationWillTerminate(const Ref<UIApplication>&) {}
void UIApplicationDelegate::applicationSignificantTimeChange(const Ref<UIApplication>&) {}
void UIApplicationDelegate::applicationWillChangeStatusBarOrientationDuration(const Ref<UIApplication>&,
                                                                              UIInterfaceOrientation, NSTimeInterval) {}
void UIApplicationDelegate::applicationDidChangeStatusBarOrientation(const Ref<UIApplication>&,
                                                                     UIInterfaceOrientation) {}
void UIApplicationDelegate::applicationWillChangeStatusBarFrame(const Ref<UIApplication>&, CGRect) {}
void UIApplicationDelegate::applicationDidChangeStatusBarFrame(const Ref<UIApplication>&, CGRect) {}
void UIApplicationDelegate::applicationDidRegisterUserNotificationSettings(const Ref<UIApplication>&, const Id&) {}
void UIApplicationDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(const Ref<UIApplication>&,
                                                                                        const Ref<NSData>&) {}
void UIApplicationDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(const Ref<UIApplication>&,
                                                                                        const Ref<NSError>&) {}
void UIApplicationDelegate::applicationDidReceiveRemoteNotification(const Ref<UIApplication>&,
                                                                    const Ref<NSDictionary>&) {}
void UIApplicationDelegate::applicationDidReceiveLocalNotification(const Ref<UIApplication>&, const Id&) {}
void UIApplicationDelegate::applicationDidEnterBackground(const Ref<UIApplication>&) {}
void UIApplicationDelegate::applicationWillEnterForeground(const Ref<UIApplication>&) {}
void UIApplicationDelegate::applicationProtectedDataWillBecomeUnavailable(const Ref<UIApplication>&) {}
void UIApplicationDelegate::applicationProtectedDataDidBecomeAvailable(const Ref<UIApplication>&) {}
NSUInteger UIApplicationDelegate::applicationSupportedInterfaceOrientationsForWindow(const Ref<UIApplication>&,
                                                                                     const Ref<UIWindow>&) {
    // Any window may take any orientation unless the delegate narrows the mask.
    return UIInterfaceOrientationMaskAll;
}
// The default keeps no window: window() always returns nullptr and setWindow discards its
// argument, so a delegate that needs a window must override both and store it in a field of its
// own.
Ref<UIWindow> UIApplicationDelegate::window() const { return nullptr; }
void UIApplicationDelegate::setWindow(const Ref<UIWindow>&) {}
