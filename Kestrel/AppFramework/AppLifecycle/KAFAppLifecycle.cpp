/*
 * Turns each application-delegate event into one notification named by the constants below and
 * posted through postNotificationNameUserInfo, which posts nothing when the component has no
 * context. Events without data post a nil userInfo, and events with data post a small dictionary
 * built by entry(). The launching and open-URL events go through postQuestion, whose mutable
 * userInfo carries "return" so that observers can replace the answer handed back. Before posting,
 * the launching events store the launch options and set a remote-notification payload aside, and
 * the open-URL event stores its information. Did-finish-launching and will-enter-foreground also
 * reset the icon badge when configured.
 */
#include "Kestrel/AppFramework/AppLifecycle/KAFAppLifecycle.h"

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/Categories/UIApplication+UIApplicationEnhancements.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UIInterfaceOrientation.h"
#include "Platform/Foundation/NSNotificationCenter.h"

// Each notification name's text equals its identifier, so observers may match by either.
const Ref<NSString> KAFAppLifecycleApplicationWillFinishLaunchingWithOptionsNotification = ns("KAFAppLifecycleApplicationWillFinishLaunchingWithOptionsNotification");
const Ref<NSString> KAFAppLifecycleApplicationDidFinishLaunchingWithOptionsNotification = ns("KAFAppLifecycleApplicationDidFinishLaunchingWithOptionsNotification");
const Ref<NSString> KAFAppLifecycleApplicationDidBecomeActiveNotification = ns("KAFAppLifecycleApplicationDidBecomeActiveNotification");
const Ref<NSString> KAFAppLifecycleApplicationWillResignActiveNotification = ns("KAFAppLifecycleApplicationWillResignActiveNotification");
const Ref<NSString> KAFAppLifecycleApplicationOpenURLSourceApplicationAnnotationNotification = ns("KAFAppLifecycleApplicationOpenURLSourceApplicationAnnotationNotification");
const Ref<NSString> KAFAppLifecycleApplicationDidReceiveMemoryWarningNotification = ns("KAFAppLifecycleApplicationDidReceiveMemoryWarningNotification");
const Ref<NSString> KAFAppLifecycleApplicationWillTerminateNotification = ns("KAFAppLifecycleApplicationWillTerminateNotification");
const Ref<NSString> KAFAppLifecycleApplicationSignificantTimeChangeNotification = ns("KAFAppLifecycleApplicationSignificantTimeChangeNotification");
const Ref<NSString> KAFAppLifecycleApplicationWillChangeStatusBarOrientationNotification = ns("KAFAppLifecycleApplicationWillChangeStatusBarOrientationNotification");
const Ref<NSString> KAFAppLifecycleApplicationDidChangeStatusBarOrientationNotification = ns("KAFAppLifecycleApplicationDidChangeStatusBarOrientationNotification");
const Ref<NSString> KAFAppLifecycleApplicationWillChangeStatusBarFrameNotification = ns("KAFAppLifecycleApplicationWillChangeStatusBarFrameNotification");
const Ref<NSString> KAFAppLifecycleApplicationDidChangeStatusBarFrameNotification = ns("KAFAppLifecycleApplicationDidChangeStatusBarFrameNotification");
const Ref<NSString> KAFAppLifecycleApplicationDidRegisterUserNotificationSettingsNotification = ns("KAFAppLifecycleApplicationDidRegisterUserNotificationSettingsNotification");
const Ref<NSString> KAFAppLifecycleApplicationDidRegisterForRemoteNotificationsWithDeviceTokenNotification = ns("KAFAppLifecycleApplicationDidRegisterForRemoteNotificationsWithDeviceTokenNotification");
const Ref<NSString> KAFAppLifecycleApplicationDidFailToRegisterForRemoteNotificationsWithErrorNotification = ns("KAFAppLifecycleApplicationDidFailToRegisterForRemoteNotificationsWithErrorNotification");
const Ref<NSString> KAFAppLifecycleApplicationDidReceiveRemoteNotificationNotification = ns("KAFAppLifecycleApplicationDidReceiveRemoteNotificationNotification");
const Ref<NSString> KAFAppLifecycleApplicationDidReceiveLocalNotificationNotification = ns("KAFAppLifecycleApplicationDidReceiveLocalNotificationNotification");
const Ref<NSString> KAFAppLifecycleApplicationDidEnterBackgroundNotification = ns("KAFAppLifecycleApplicationDidEnterBackgroundNotification");
const Ref<NSString> KAFAppLifecycleApplicationWillEnterForegroundNotification = ns("KAFAppLifecycleApplicationWillEnterForegroundNotification");
const Ref<NSString> KAFAppLifecycleApplicationProtectedDataWillBecomeUnavailableNotificaton = ns("KAFAppLifecycleApplicationProtectedDataWillBecomeUnavailableNotificaton");
const Ref<NSString> KAFAppLifecycleApplicationProtectedDataDidBecomeAvailableNotificaton = ns("KAFAppLifecycleApplicationProtectedDataDidBecomeAvailableNotificaton");

K_DEFINE_CLASS(KAFAppLifecycle)

namespace {
// Both setting paths are built once from the component name, so changing componentName() moves the
// configuration keys.
const Ref<NSString> kBadgeEnabled = KAFAppLifecycle::settingKeyPath(
    KAFAppLifecycle::componentName(), "resetApplicationIconBadgeNumber.enabled");
const Ref<NSString> kBadgeValue = KAFAppLifecycle::settingKeyPath(KAFAppLifecycle::componentName(),
                                                                  "resetApplicationIconBadgeNumber.value");
// The userInfo key where postQuestion writes the default answer and later reads the final one.
const Ref<NSString> kReturn = ns("return");

// A mutable dictionary of the one entry, empty when the value is nil.
Ref<NSMutableDictionary> entry(const char* key, const Id& value) {
    auto dictionary = NSMutableDictionary::dictionary();
    // Only a nil value is left out, so an event given nil still posts a dictionary, just an empty
    // one, unlike the data-less events, which post nil.
    if (value) dictionary->setObjectForKey(value, key);
    return dictionary;
}
}  // namespace

void KAFAppLifecycle::initWithContext(const Ref<KAFContext>& context) {
    // The base is initialised first, and then both stored dictionaries start as nil;
    // launchPayload_ and finishedLaunching_ are not touched here.
    KAFContextComponent::initWithContext(context);
    launchOptions_ = nullptr;
    openURLInformation_ = nullptr;
}

// The global quitApplication is called with :: so that the call reaches the library's operation
// and not this method.
void KAFAppLifecycle::quitApplication(bool animated) {
    KAFLogMethodCall(this, "quitApplication:");
    ::quitApplication(context()->sharedApplication(), animated);
}

void KAFAppLifecycle::checkResetApplicationIconBadgeNumber() {
    KAFLogMethodCall(this, "checkResetApplicationIconBadgeNumber");
    Ref<KAFContext> ctx = context();
    // The configuration is read on every call, so a changed setting applies at the next launch or
    // foreground entry. Example: enabled with value 0 sets the badge number to 0, and disabled
    // leaves the badge as it is.
    Ref<KAFConfig> config = ctx->config();
    if (config->BOOLForKeyPath(kBadgeEnabled)) {
        ctx->sharedApplication()->setApplicationIconBadgeNumber(config->intForKeyPath(kBadgeValue));
    }
}

void KAFAppLifecycle::postNotificationNameUserInfo(const Ref<NSString>& name, const Ref<NSDictionary>& userInfo) {
    // With no context nothing is posted, and a question then answers its own default, since no
    // observer could change it.
    if (auto ctx = context()) ctx->notificationCenter()->postNotificationName(name, self(), userInfo);
}

bool KAFAppLifecycle::postQuestion(const Ref<NSString>& name, const Ref<NSMutableDictionary>& userInfo,
                                   bool defaultAnswer) {
    // The default is written first so that observers can read it and overwrite it.
    userInfo->setObjectForKey(ns(defaultAnswer), kReturn);
    postNotificationNameUserInfo(name, userInfo);
    // The answer is read after the post returns, so only observers that write "return" while
    // handling the notification count.
    Id answer = userInfo->objectForKey(kReturn);
    // An NSNumber or NSString answer is read through boolValue (the text "YES" gives true).
    // Anything else, including a removed entry, gives false even when the default was true.
    if (auto number = as<NSNumber>(answer)) return number->boolValue();
    if (auto text = as<NSString>(answer)) return text->boolValue();
    return false;
}

void KAFAppLifecycle::keepLaunchOptions(const Ref<NSDictionary>& options) {
    // Only a dictionary under the remote-notification key counts as a payload; missing options or
    // a value of another type leave none.
    auto payload = options ? as<NSDictionary>(options->objectForKey(UIApplicationLaunchOptionsRemoteNotificationKey)) : nullptr;
    // A payload is kept anew only when it differs from the one already kept, so will-finish and
    // did-finish launching with the same payload keep it once.
    if (payload && launchPayload_.payload() != payload) launchPayload_ = UIKeptRemoteNotification::keep(payload);
    // With no payload, any earlier kept one is dropped.
    if (!payload) launchPayload_ = {};
    launchOptions_ = options;
    // When keeping failed, launchOptions_ is replaced by a copy without the payload key, and the
    // caller's dictionary stays unchanged.
    if (payload && !launchPayload_) {
        auto without = NSMutableDictionary::dictionaryWithDictionary(options);
        without->removeObjectForKey(UIApplicationLaunchOptionsRemoteNotificationKey);
        launchOptions_ = without;
    }
}

bool KAFAppLifecycle::applicationWillFinishLaunchingWithOptions(const Ref<NSDictionary>& options) {
    keepLaunchOptions(options);
    // The notification carries the options as passed, not launchOptions(), and the answer defaults
    // to true.
    return postQuestion(KAFAppLifecycleApplicationWillFinishLaunchingWithOptionsNotification,
                        entry("launchOptions", options), true);
}

bool KAFAppLifecycle::applicationDidFinishLaunchingWithOptions(const Ref<NSDictionary>& options) {
    keepLaunchOptions(options);
    // The badge reset and the flag both come before the post, so observers of did-finish-launching
    // see both already done.
    checkResetApplicationIconBadgeNumber();
    finishedLaunching_ = true;
    return postQuestion(KAFAppLifecycleApplicationDidFinishLaunchingWithOptionsNotification,
                        entry("launchOptions", options), true);
}

void KAFAppLifecycle::applicationDidBecomeActive() {
    KAFLogMethodCall(this, "applicationDidBecomeActive");
    postNotificationNameUserInfo(KAFAppLifecycleApplicationDidBecomeActiveNotification, nullptr);
}

void KAFAppLifecycle::applicationWillResignActive() {
    KAFLogMethodCall(this, "applicationWillResignActive");
    postNotificationNameUserInfo(KAFAppLifecycleApplicationWillResignActiveNotification, nullptr);
}

bool KAFAppLifecycle::applicationOpenURLSourceApplicationAnnotation(const Ref<NSURL>& url,
                                                                    const Ref<NSString>& sourceApplication,
                                                                    const Id& annotation) {
    KAFLogMethodCall(this, "applicationOpenURL:sourceApplication:annotation:");
    // Absent arguments leave their keys out instead of storing nil.
    auto information = NSMutableDictionary::dictionary();
    if (url) information->setObjectForKey(url, "url");
    if (sourceApplication) information->setObjectForKey(sourceApplication, "sourceApplication");
    if (annotation) information->setObjectForKey(annotation, "annotation");
    // An immutable copy is stored and a separate mutable copy is posted, so observers that change
    // "return" or other entries do not alter openURLInformation(). The platform gets false unless
    // an observer answers otherwise.
    openURLInformation_ = NSDictionary::dictionaryWithDictionary(information);
    return postQuestion(KAFAppLifecycleApplicationOpenURLSourceApplicationAnnotationNotification,
                        NSMutableDictionary::dictionaryWithDictionary(openURLInformation_), false);
}

void KAFAppLifecycle::applicationDidReceiveMemoryWarning() {
    KAFLogMethodCall(this, "applicationDidReceiveMemoryWarning");
    postNotificationNameUserInfo(KAFAppLifecycleApplicationDidReceiveMemoryWarningNotification, nullptr);
}

void KAFAppLifecycle::applicationWillTerminate() {
    KAFLogMethodCall(this, "applicationWillTerminate");
    postNotificationNameUserInfo(KAFAppLifecycleApplicationWillTerminateNotification, nullptr);
}

void KAFAppLifecycle::applicationSignificantTimeChange() {
    KAFLogMethodCall(this, "applicationSignificantTimeChange");
    postNotificationNameUserInfo(KAFAppLifecycleApplicationSignificantTimeChangeNotification, nullptr);
}

void KAFAppLifecycle::applicationWillChangeStatusBarOrientationDuration(UIInterfaceOrientation orientation,
                                                                        NSTimeInterval duration) {
    KAFLogMethodCall(this, "applicationWillChangeStatusBarOrientation:duration:");
    // The orientation goes as its int value and the duration as a number, and both keys are always
    // present.
    auto userInfo = entry("newStatusBarOrientation", ns(static_cast<int>(orientation)));
    userInfo->setObjectForKey(ns(duration), "duration");
    postNotificationNameUserInfo(KAFAppLifecycleApplicationWillChangeStatusBarOrientationNotification, userInfo);
}

void KAFAppLifecycle::applicationDidChangeStatusBarOrientation(UIInterfaceOrientation orientation) {
    KAFLogMethodCall(this, "applicationDidChangeStatusBarOrientation:");
    postNotificationNameUserInfo(KAFAppLifecycleApplicationDidChangeStatusBarOrientationNotification,
                                 entry("oldStatusBarOrientation", ns(static_cast<int>(orientation))));
}

void KAFAppLifecycle::applicationWillChangeStatusBarFrame(CGRect frame) {
    KAFLogMethodCall(this, "applicationWillChangeStatusBarFrame:");
    // The frame travels wrapped in an NSValue, so observers unwrap it as a CGRect.
    postNotificationNameUserInfo(KAFAppLifecycleApplicationWillChangeStatusBarFrameNotification,
                                 entry("newStatusBarFrame", NSValue::valueWithCGRect(frame)));
}

void KAFAppLifecycle::applicationDidChangeStatusBarFrame(CGRect frame) {
    KAFLogMethodCall(this, "applicationDidChangeStatusBarFrame:");
    postNotificationNameUserInfo(KAFAppLifecycleApplicationDidChangeStatusBarFrameNotification,
                                 entry("oldStatusBarFrame", NSValue::valueWithCGRect(frame)));
}

void KAFAppLifecycle::applicationDidRegisterUserNotificationSettings(const Id& settings) {
    KAFLogMethodCall(this, "applicationDidRegisterUserNotificationSettings:");
    // An immutable copy of entry()'s dictionary is posted, so nil settings give an empty userInfo.
    postNotificationNameUserInfo(KAFAppLifecycleApplicationDidRegisterUserNotificationSettingsNotification,
                                 NSDictionary::dictionaryWithDictionary(entry("notificationSettings", settings)));
}

void KAFAppLifecycle::applicationDidRegisterForRemoteNotificationsWithDeviceToken(const Ref<NSData>& deviceToken) {
    KAFLogMethodCall(this, "applicationDidRegisterForRemoteNotificationsWithDeviceToken:");
    postNotificationNameUserInfo(KAFAppLifecycleApplicationDidRegisterForRemoteNotificationsWithDeviceTokenNotification,
                                 NSDictionary::dictionaryWithDictionary(entry("deviceToken", deviceToken)));
}

void KAFAppLifecycle::applicationDidFailToRegisterForRemoteNotificationsWithError(const Ref<NSError>& error) {
    KAFLogMethodCall(this, "applicationDidFailToRegisterForRemoteNotificationsWithError:");
    postNotificationNameUserInfo(KAFAppLifecycleApplicationDidFailToRegisterForRemoteNotificationsWithErrorNotification,
                                 NSDictionary::dictionaryWithDictionary(entry("error", error)));
}

void KAFAppLifecycle::applicationDidReceiveRemoteNotification(const Ref<NSDictionary>& payload) {
    KAFLogMethodCall(this, "applicationDidReceiveRemoteNotification:");
    // The payload sits under "userInfo" inside the notification's own userInfo.
    postNotificationNameUserInfo(KAFAppLifecycleApplicationDidReceiveRemoteNotificationNotification,
                                 NSDictionary::dictionaryWithDictionary(entry("userInfo", payload)));
}

void KAFAppLifecycle::applicationDidReceiveLocalNotification(const Id& notification) {
    KAFLogMethodCall(this, "applicationDidReceiveLocalNotification:");
    postNotificationNameUserInfo(KAFAppLifecycleApplicationDidReceiveLocalNotificationNotification,
                                 NSDictionary::dictionaryWithDictionary(entry("notification", notification)));
}

void KAFAppLifecycle::applicationDidEnterBackground() {
    KAFLogMethodCall(this, "applicationDidEnterBackground");
    postNotificationNameUserInfo(KAFAppLifecycleApplicationDidEnterBackgroundNotification, nullptr);
}

void KAFAppLifecycle::applicationWillEnterForeground() {
    KAFLogMethodCall(this, "applicationWillEnterForeground");
    // The badge is reset before the post, so observers of will-enter-foreground see it already
    // set.
    checkResetApplicationIconBadgeNumber();
    postNotificationNameUserInfo(KAFAppLifecycleApplicationWillEnterForegroundNotification, nullptr);
}

void KAFAppLifecycle::applicationProtectedDataWillBecomeUnavailable() {
    KAFLogMethodCall(this, "applicationProtectedDataWillBecomeUnavailable");
    postNotificationNameUserInfo(KAFAppLifecycleApplicationProtectedDataWillBecomeUnavailableNotificaton, nullptr);
}

void KAFAppLifecycle::applicationProtectedDataDidBecomeAvailable() {
    KAFLogMethodCall(this, "applicationProtectedDataDidBecomeAvailable");
    postNotificationNameUserInfo(KAFAppLifecycleApplicationProtectedDataDidBecomeAvailableNotificaton, nullptr);
}
