/*
 * Forwards the platform's application events to the lifecycle component of the shared context and
 * sets up the key window at launch. Each call to appLifecycle goes through
 * KAFContext::sharedContext with appContextClass, which makes the shared context when none exists
 * yet, so the first event of any kind starts it. Events with no answer are dropped while the
 * lifecycle component is missing, and those with a boolean answer give NO then. Only the
 * orientation query uses existingSharedContext and so never starts the context.
 */
#include "Kestrel/AppFramework/KAFApplicationDelegate.h"

#include "Kestrel/AppFramework/AppLifecycle/KAFAppLifecycle.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/View/KAFView.h"
#include "Kestrel/View/Misc/KEnhancedWindow.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UIInterfaceOrientation.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"

K_DEFINE_CLASS(KAFApplicationDelegate)

Class KAFApplicationDelegate::appContextClass() { return KAFContext::classObject(); }

// A subclass that overrides appContextClass gets that class allocated here on first use; once a
// context is stored, any later call returns it whatever class is passed.
Ref<KAFAppLifecycle> KAFApplicationDelegate::appLifecycle() {
    return KAFContext::sharedContext(appContextClass())->appLifecycle();
}

// The older launch callback takes the same path as the one with options, window set-up included,
// with nil launch options.
void KAFApplicationDelegate::applicationDidFinishLaunching(const Ref<UIApplication>& application) {
    applicationDidFinishLaunchingWithOptions(application, nullptr);
}

bool KAFApplicationDelegate::applicationWillFinishLaunchingWithOptions(const Ref<UIApplication>&,
                                                                       const Ref<NSDictionary>& launchOptions) {
    // Called for its effect: the shared context is made and stored at the earliest launch event,
    // and the storage keeps it, so the returned reference is not held.
    KAFContext::sharedContext(appContextClass());
    Ref<KAFAppLifecycle> lifecycle = appLifecycle();
    // Without a lifecycle component the answer is NO even though the context was made.
    return lifecycle && lifecycle->applicationWillFinishLaunchingWithOptions(launchOptions);
}

bool KAFApplicationDelegate::applicationDidFinishLaunchingWithOptions(const Ref<UIApplication>&,
                                                                      const Ref<NSDictionary>& launchOptions) {
    // The key window: an enhanced window over the main screen, made once, made key, and handed to the
    // view component, which is made here when it was not preloaded so that it observes the launch.
    if (!window_) window_ = KEnhancedWindow::windowWithFrame(UIScreen::mainScreen()->bounds());
    // A window kept from an earlier call or given through setWindow is reused, and makeKeyWindow
    // is only called when it is not yet key.
    if (!window_->isKeyWindow()) window_->makeKeyWindow();
    // The window is handed over on every call, not only the first; with no view component it is
    // handed to nobody.
    if (Ref<KAFView> view = KAFContext::sharedContext(appContextClass())->view()) view->setKeyWindow(window_);
    Ref<KAFAppLifecycle> lifecycle = appLifecycle();
    // The lifecycle is told only after the view holds the key window, so whatever it triggers for
    // did-finish-launching finds the window in place.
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
    // The URL, source application and annotation pass through unchanged; as in every forwarder
    // here, the UIApplication argument is not passed on.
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

// Background and foreground go to the lifecycle component alone; the key window is not touched.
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
                                                                                      const Ref<UIWindow>& window) {
    // The view component answers; without one no orientation is allowed.
    auto context = KAFContext::existingSharedContext();
    // existingSharedContext never makes the context, so a query before it exists, or while
    // resetSharedContext releases the old one, finds no view.
    Ref<KAFView> view = context ? context->view() : nullptr;
    // 0 is the empty orientation mask.
    return view ? view->windowSupportedInterfaceOrientations(window) : 0;
}
