// The delegate notifier's application calls, and the window it asks its observers for.
#include "Kestrel/Misc/KDelegateNotifierPrivate.h"

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIWindow.h"

// The calls whose only argument is the application.
#define K_APPLICATION_EVENT(call)                                                               \
    void KDelegateNotifier::call(const Ref<UIApplication>& application) {                       \
        postCall(K_NAME(UIApplicationDelegate, call), {{"application", application}});          \
    }
// Each expansion defines one delegate method that posts its notification with only the application
// under "application". None of these answers anything, so observers can only react to the event.
K_APPLICATION_EVENT(applicationDidFinishLaunching)
K_APPLICATION_EVENT(applicationDidBecomeActive)
K_APPLICATION_EVENT(applicationWillResignActive)
K_APPLICATION_EVENT(applicationDidReceiveMemoryWarning)
K_APPLICATION_EVENT(applicationWillTerminate)
K_APPLICATION_EVENT(applicationSignificantTimeChange)
K_APPLICATION_EVENT(applicationDidEnterBackground)
K_APPLICATION_EVENT(applicationWillEnterForeground)
K_APPLICATION_EVENT(applicationProtectedDataWillBecomeUnavailable)
K_APPLICATION_EVENT(applicationProtectedDataDidBecomeAvailable)
#undef K_APPLICATION_EVENT

bool KDelegateNotifier::applicationDidFinishLaunchingWithOptions(const Ref<UIApplication>& application,
                                                                 const Ref<NSDictionary>& launchOptions) {
    // A question that answers YES unless an observer replaces the answer. A nil launchOptions is
    // left out of the userInfo instead of being stored.
    return askCall(K_NAME(UIApplicationDelegate, applicationDidFinishLaunchingWithOptions),
                   {{"application", application}, {"launchOptions", launchOptions}});
}

bool KDelegateNotifier::applicationHandleOpenURL(const Ref<UIApplication>& application, const Ref<NSURL>& url) {
    // Follows the same rule for a URL to open: when nobody answers, or before any centre exists,
    // the URL is reported as handled.
    return askCall(K_NAME(UIApplicationDelegate, applicationHandleOpenURL), {{"application", application}, {"url", url}});
}

bool KDelegateNotifier::applicationOpenURLSourceApplicationAnnotation(const Ref<UIApplication>& application,
                                                                      const Ref<NSURL>& url,
                                                                      const Ref<NSString>& sourceApplication,
                                                                      const Id& annotation) {
    // The four arguments go under their selector-part names. A nil sourceApplication or annotation
    // drops only its own key, so observers have to test each key for presence.
    return askCall(K_NAME(UIApplicationDelegate, applicationOpenURLSourceApplicationAnnotation),
                   {{"application", application},
                    {"url", url},
                    {"sourceApplication", sourceApplication},
                    {"annotation", annotation}});
}

void KDelegateNotifier::applicationWillChangeStatusBarOrientationDuration(const Ref<UIApplication>& application,
                                                                          UIInterfaceOrientation newStatusBarOrientation,
                                                                          NSTimeInterval duration) {
    // Scalars are boxed for the dictionary. The orientation becomes an int NSNumber of its enum
    // value and the duration a double NSNumber, which observers unbox with intValue and
    // doubleValue.
    postCall(K_NAME(UIApplicationDelegate, applicationWillChangeStatusBarOrientationDuration),
             {{"application", application},
              {"newStatusBarOrientation", NSNumber::numberWithInt(static_cast<int>(newStatusBarOrientation))},
              {"duration", NSNumber::numberWithDouble(duration)}});
}

void KDelegateNotifier::applicationDidChangeStatusBarOrientation(const Ref<UIApplication>& application,
                                                                 UIInterfaceOrientation oldStatusBarOrientation) {
    // Boxed the same way. The key names the orientation from before the change.
    postCall(K_NAME(UIApplicationDelegate, applicationDidChangeStatusBarOrientation),
             {{"application", application},
              {"oldStatusBarOrientation", NSNumber::numberWithInt(static_cast<int>(oldStatusBarOrientation))}});
}

void KDelegateNotifier::applicationWillChangeStatusBarFrame(const Ref<UIApplication>& application,
                                                            CGRect newStatusBarFrame) {
    // The rectangle is boxed in an NSValue, which observers read back with CGRectValue.
    postCall(K_NAME(UIApplicationDelegate, applicationWillChangeStatusBarFrame),
             {{"application", application}, {"newStatusBarFrame", NSValue::valueWithCGRect(newStatusBarFrame)}});
}

void KDelegateNotifier::applicationDidChangeStatusBarFrame(const Ref<UIApplication>& application,
                                                           CGRect oldStatusBarFrame) {
    // The frame from before the change, boxed the same way.
    postCall(K_NAME(UIApplicationDelegate, applicationDidChangeStatusBarFrame),
             {{"application", application}, {"oldStatusBarFrame", NSValue::valueWithCGRect(oldStatusBarFrame)}});
}

void KDelegateNotifier::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
    const Ref<UIApplication>& application, const Ref<NSData>& deviceToken) {
    // The token data goes on as given, under "deviceToken".
    postCall(K_NAME(UIApplicationDelegate, applicationDidRegisterForRemoteNotificationsWithDeviceToken),
             {{"application", application}, {"deviceToken", deviceToken}});
}

void KDelegateNotifier::applicationDidFailToRegisterForRemoteNotificationsWithError(
    const Ref<UIApplication>& application, const Ref<NSError>& error) {
    // The error goes under "error"; a nil error leaves only "application".
    postCall(K_NAME(UIApplicationDelegate, applicationDidFailToRegisterForRemoteNotificationsWithError),
             {{"application", application}, {"error", error}});
}

void KDelegateNotifier::applicationDidReceiveRemoteNotification(const Ref<UIApplication>& application,
                                                                const Ref<NSDictionary>& userInfo) {
    // The remote payload dictionary sits under "userInfo" inside the notification's own userInfo,
    // so observers read it one level down.
    postCall(K_NAME(UIApplicationDelegate, applicationDidReceiveRemoteNotification),
             {{"application", application}, {"userInfo", userInfo}});
}

void KDelegateNotifier::applicationDidReceiveLocalNotification(const Ref<UIApplication>& application,
                                                               const Id& notification) {
    // The notification argument is typed Id and is passed on as is.
    postCall(K_NAME(UIApplicationDelegate, applicationDidReceiveLocalNotification),
             {{"application", application}, {"notification", notification}});
}

Ref<UIWindow> KDelegateNotifier::window() const {
    // Asking posts, which the platform's const getter does not foresee.
    auto* notifier = const_cast<KDelegateNotifier*>(this);
    // Posts with an empty mutable userInfo and a nil default, so the answer key starts out holding
    // the null object. An observer stores a window there. No answer, or anything that is not a
    // UIWindow, yields nil.
    return as<UIWindow>(notifier->postWithDefault(K_NAME(UIApplicationDelegate, window), nullptr,
                                                  NSMutableDictionary::dictionary()));
}

void KDelegateNotifier::setWindow(const Ref<UIWindow>& window) {
    // Unlike the other application calls, this one sends no "application" key, only the window. A
    // nil window posts an empty userInfo.
    postCall(K_NAME(UIApplicationDelegate, setWindow), {{"window", window}});
}
