#include "Kestrel/AppFramework/KAFApplicationDelegate.h"

#include "Kestrel/AppFramework/AppLifecycle/KAFAppLifecycle.h"
#include "Kestrel/AppFramework/KAFContext.h"

Class KAFApplicationDelegate::appContextClass() { return KAFContext::classObject(); }

Ref<KAFAppLifecycle> KAFApplicationDelegate::appLifecycle() {
    return KAFContext::sharedContext(appContextClass())->appLifecycle();
}

void KAFApplicationDelegate::applicationDidFinishLaunching(const Ref<UIApplication>& application) {
    applicationDidFinishLaunchingWithOptions(application, nullptr);
}

bool KAFApplicationDelegate::applicationWillFinishLaunchingWithOptions(const Ref<UIApplication>&,
                                                                       const Ref<NSDictionary>& launchOptions) {
    KAFContext::sharedContext(appContextClass());
    Ref<KAFAppLifecycle> lifecycle = appLifecycle();
    return lifecycle && lifecycle->applicationWillFinishLaunchingWithOptions(launchOptions);
}

bool KAFApplicationDelegate::applicationDidFinishLaunchingWithOptions(const Ref<UIApplication>&,
                                                                      const Ref<NSDictionary>& launchOptions) {
    // The key window is made here, made key and given to the view component (setKeyWindow:) once the
    // enhanced window, the main screen and the view component are part of the program.
    Ref<KAFAppLifecycle> lifecycle = appLifecycle();
    return lifecycle && lifecycle->applicationDidFinishLaunchingWithOptions(launchOptions);
}

void KAFApplicationDelegate::applicationDidBecomeActive(const Ref<UIApplication>&) {
    if (auto lifecycle = appLifecycle()) lifecycle->applicationDidBecomeActive();
}

void KAFApplicationDelegate::applicationWillResignActive(const Ref<UIApplication>&) {
    if (auto lifecycle = appLifecycle()) lifecycle->applicationWillResignActive();
}

bool KAFApplicationDelegate::applicationOpenURLSourceApplicationAnnotation(const Ref<UIApplication>&,
                                                                           const Ref<NSURL>& url,
                                                                           const Ref<NSString>& sourceApplication,
                                                                           const Id& annotation) {
    Ref<KAFAppLifecycle> lifecycle = appLifecycle();
    return lifecycle && lifecycle->applicationOpenURLSourceApplicationAnnotation(url, sourceApplication, annotation);
}

void KAFApplicationDelegate::applicationDidReceiveMemoryWarning(const Ref<UIApplication>&) {
    if (auto lifecycle = appLifecycle()) lifecycle->applicationDidReceiveMemoryWarning();
}

void KAFApplicationDelegate::applicationWillTerminate(const Ref<UIApplication>&) {
    if (auto lifecycle = appLifecycle()) lifecycle->applicationWillTerminate();
}

void KAFApplicationDelegate::applicationSignificantTimeChange(const Ref<UIApplication>&) {
    if (auto lifecycle = appLifecycle()) lifecycle->applicationSignificantTimeChange();
}

void KAFApplicationDelegate::applicationWillChangeStatusBarOrientationDuration(const Ref<UIApplication>&,
                                                                               UIInterfaceOrientation orientation,
                                                                               NSTimeInterval duration) {
    if (auto lifecycle = appLifecycle()) lifecycle->applicationWillChangeStatusBarOrientationDuration(orientation, duration);
}

void KAFApplicationDelegate::applicationDidChangeStatusBarOrientation(const Ref<UIApplication>&,
                                                                      UIInterfaceOrientation orientation) {
    if (auto lifecycle = appLifecycle()) lifecycle->applicationDidChangeStatusBarOrientation(orientation);
}

void KAFApplicationDelegate::applicationWillChangeStatusBarFrame(const Ref<UIApplication>&, CGRect frame) {
    if (auto lifecycle = appLifecycle()) lifecycle->applicationWillChangeStatusBarFrame(frame);
}

void KAFApplicationDelegate::applicationDidChangeStatusBarFrame(const Ref<UIApplication>&, CGRect frame) {
    if (auto lifecycle = appLifecycle()) lifecycle->applicationDidChangeStatusBarFrame(frame);
}

void KAFApplicationDelegate::applicationDidRegisterUserNotificationSettings(const Ref<UIApplication>&,
                                                                           const Id& settings) {
    if (auto lifecycle = appLifecycle()) lifecycle->applicationDidRegisterUserNotificationSettings(settings);
}

void KAFApplicationDelegate::applicationDidRegisterForRemoteNotificationsWithDeviceToken(const Ref<UIApplication>&,
                                                                                        const Ref<NSData>& token) {
    if (auto lifecycle = appLifecycle()) lifecycle->applicationDidRegisterForRemoteNotificationsWithDeviceToken(token);
}

void KAFApplicationDelegate::applicationDidFailToRegisterForRemoteNotificationsWithError(const Ref<UIApplication>&,
                                                                                        const Ref<NSError>& error) {
    if (auto lifecycle = appLifecycle()) lifecycle->applicationDidFailToRegisterForRemoteNotificationsWithError(error);
}

void KAFApplicationDelegate::applicationDidReceiveRemoteNotification(const Ref<UIApplication>&,
                                                                    const Ref<NSDictionary>& userInfo) {
    if (auto lifecycle = appLifecycle()) lifecycle->applicationDidReceiveRemoteNotification(userInfo);
}

void KAFApplicationDelegate::applicationDidReceiveLocalNotification(const Ref<UIApplication>&, const Id& notification) {
    if (auto lifecycle = appLifecycle()) lifecycle->applicationDidReceiveLocalNotification(notification);
}

void KAFApplicationDelegate::applicationDidEnterBackground(const Ref<UIApplication>&) {
    if (auto lifecycle = appLifecycle()) lifecycle->applicationDidEnterBackground();
}

void KAFApplicationDelegate::applicationWillEnterForeground(const Ref<UIApplication>&) {
    if (auto lifecycle = appLifecycle()) lifecycle->applicationWillEnterForeground();
}

void KAFApplicationDelegate::applicationProtectedDataWillBecomeUnavailable(const Ref<UIApplication>&) {
    if (auto lifecycle = appLifecycle()) lifecycle->applicationProtectedDataWillBecomeUnavailable();
}

void KAFApplicationDelegate::applicationProtectedDataDidBecomeAvailable(const Ref<UIApplication>&) {
    if (auto lifecycle = appLifecycle()) lifecycle->applicationProtectedDataDidBecomeAvailable();
}

NSUInteger KAFApplicationDelegate::applicationSupportedInterfaceOrientationsForWindow(const Ref<UIApplication>&,
                                                                                      const Ref<UIWindow>&) {
    // The view component's windowSupportedInterfaceOrientations: answers here once the view component is
    // part of the program; without a view component no orientation is allowed.
    return 0;
}
