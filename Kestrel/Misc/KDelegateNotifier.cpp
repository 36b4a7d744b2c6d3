#include "Kestrel/Misc/KDelegateNotifier.h"

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIWindow.h"

const Ref<NSString> KDelegateNotifierNotificationUserInfoReturnValueKey =
    ns("KDelegateNotifierNotificationUserInfoReturnValueKey");

#define K_DELEGATE_NOTIFIER_DEFINE_NAME(Protocol, call)                    \
    const Ref<NSString> KDelegateNotifier_##Protocol##_##call##Notification = \
        ns("KDelegateNotifier_" #Protocol "_" #call "Notification");
K_DELEGATE_NOTIFIER_CALLS(K_DELEGATE_NOTIFIER_DEFINE_NAME)
#undef K_DELEGATE_NOTIFIER_DEFINE_NAME

K_DEFINE_CLASS(KDelegateNotifier)

namespace {

#define K_NAME(Protocol, call) KDelegateNotifier_##Protocol##_##call##Notification

// An answer that an observer left: numbers and texts by their boolean value; nil and anything else NO.
bool boolAnswer(const Id& answer) {
    if (auto number = as<NSNumber>(answer)) return number->boolValue();
    if (auto text = as<NSString>(answer)) return text->boolValue();
    return false;
}

}  // namespace

Ref<NSMutableDictionary> KDelegateNotifier::userInfoOfPairs(std::initializer_list<Id> objectsAndKeys) const {
    auto userInfo = NSMutableDictionary::dictionary();
    for (auto it = objectsAndKeys.begin(); it != objectsAndKeys.end(); it += 2) {
        if (!*it || it + 1 == objectsAndKeys.end() || !it[1]) break;
        userInfo->setObjectForKey(it[0], it[1]);
    }
    return userInfo;
}

Ref<NSMutableDictionary> KDelegateNotifier::userInfoOfArguments(std::initializer_list<Argument> arguments) const {
    auto userInfo = NSMutableDictionary::dictionary();
    for (const Argument& argument : arguments) {
        if (argument.value) userInfo->setObjectForKey(argument.value, std::string_view(argument.key));
    }
    return userInfo;
}

void KDelegateNotifier::postNotificationNameUserInfoObjectsAndKeys(const Ref<NSString>& name,
                                                                   std::initializer_list<Id> objectsAndKeys) {
    if (const auto& center = existingNotificationCenter()) {
        center->postNotificationName(name, self(), NSDictionary::dictionaryWithDictionary(userInfoOfPairs(objectsAndKeys)));
    }
}

Id KDelegateNotifier::postNotificationNameDefaultReturnValueUserInfoObjectsAndKeys(
    const Ref<NSString>& name, const Id& defaultReturnValue, std::initializer_list<Id> objectsAndKeys) {
    return postWithDefault(name, defaultReturnValue, userInfoOfPairs(objectsAndKeys));
}

Id KDelegateNotifier::postWithDefault(const Ref<NSString>& name, const Id& defaultReturnValue,
                                      const Ref<NSMutableDictionary>& userInfo) {
    userInfo->setObjectForKey(defaultReturnValue ? defaultReturnValue : Id(NSNull::null()),
                              KDelegateNotifierNotificationUserInfoReturnValueKey);
    if (const auto& center = existingNotificationCenter()) center->postNotificationName(name, self(), userInfo);
    Id answer = userInfo->objectForKey(KDelegateNotifierNotificationUserInfoReturnValueKey);
    return as<NSNull>(answer) ? nullptr : answer;
}

void KDelegateNotifier::postCall(const Ref<NSString>& name, std::initializer_list<Argument> arguments) {
    if (const auto& center = existingNotificationCenter()) {
        center->postNotificationName(name, self(), NSDictionary::dictionaryWithDictionary(userInfoOfArguments(arguments)));
    }
}

bool KDelegateNotifier::askCall(const Ref<NSString>& name, std::initializer_list<Argument> arguments) {
    return boolAnswer(postWithDefault(name, ns(true), userInfoOfArguments(arguments)));
}

// The calls whose only argument is the text field or the application.
#define K_TEXT_FIELD_QUESTION(call)                                                             \
    bool KDelegateNotifier::call(const Ref<UITextField>& textField) {                           \
        return askCall(K_NAME(UITextFieldDelegate, call), {{"textField", textField}});          \
    }
#define K_TEXT_FIELD_EVENT(call)                                                                \
    void KDelegateNotifier::call(const Ref<UITextField>& textField) {                           \
        postCall(K_NAME(UITextFieldDelegate, call), {{"textField", textField}});                \
    }
#define K_APPLICATION_EVENT(call)                                                               \
    void KDelegateNotifier::call(const Ref<UIApplication>& application) {                       \
        postCall(K_NAME(UIApplicationDelegate, call), {{"application", application}});          \
    }
K_TEXT_FIELD_QUESTION(textFieldShouldBeginEditing)
K_TEXT_FIELD_EVENT(textFieldDidBeginEditing)
K_TEXT_FIELD_QUESTION(textFieldShouldEndEditing)
K_TEXT_FIELD_EVENT(textFieldDidEndEditing)
K_TEXT_FIELD_QUESTION(textFieldShouldClear)
K_TEXT_FIELD_QUESTION(textFieldShouldReturn)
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
#undef K_TEXT_FIELD_QUESTION
#undef K_TEXT_FIELD_EVENT
#undef K_APPLICATION_EVENT

bool KDelegateNotifier::textFieldShouldChangeCharactersInRange(const Ref<UITextField>& textField, NSRange range,
                                                               const Ref<NSString>& replacement) {
    return askCall(K_NAME(UITextFieldDelegate, textFieldShouldChangeCharactersInRangeReplacementString),
                   {{"textField", textField}, {"range", NSValue::valueWithRange(range)}, {"string", replacement}});
}

bool KDelegateNotifier::applicationDidFinishLaunchingWithOptions(const Ref<UIApplication>& application,
                                                                 const Ref<NSDictionary>& launchOptions) {
    return askCall(K_NAME(UIApplicationDelegate, applicationDidFinishLaunchingWithOptions),
                   {{"application", application}, {"launchOptions", launchOptions}});
}

bool KDelegateNotifier::applicationHandleOpenURL(const Ref<UIApplication>& application, const Ref<NSURL>& url) {
    return askCall(K_NAME(UIApplicationDelegate, applicationHandleOpenURL), {{"application", application}, {"url", url}});
}

bool KDelegateNotifier::applicationOpenURLSourceApplicationAnnotation(const Ref<UIApplication>& application,
                                                                      const Ref<NSURL>& url,
                                                                      const Ref<NSString>& sourceApplication,
                                                                      const Id& annotation) {
    return askCall(K_NAME(UIApplicationDelegate, applicationOpenURLSourceApplicationAnnotation),
                   {{"application", application},
                    {"url", url},
                    {"sourceApplication", sourceApplication},
                    {"annotation", annotation}});
}

void KDelegateNotifier::applicationWillChangeStatusBarOrientationDuration(const Ref<UIApplication>& application,
                                                                          UIInterfaceOrientation newStatusBarOrientation,
                                                                          NSTimeInterval duration) {
    postCall(K_NAME(UIApplicationDelegate, applicationWillChangeStatusBarOrientationDuration),
             {{"application", application},
              {"newStatusBarOrientation", NSNumber::numberWithInt(static_cast<int>(newStatusBarOrientation))},
              {"duration", NSNumber::numberWithDouble(duration)}});
}

void KDelegateNotifier::applicationDidChangeStatusBarOrientation(const Ref<UIApplication>& application,
                                                                 UIInterfaceOrientation oldStatusBarOrientation) {
    postCall(K_NAME(UIApplicationDelegate, applicationDidChangeStatusBarOrientation),
             {{"application", application},
              {"oldStatusBarOrientation", NSNumber::numberWithInt(static_cast<int>(oldStatusBarOrientation))}});
}

void KDelegateNotifier::applicationWillChangeStatusBarFrame(const Ref<UIApplication>& application,
                                                            CGRect newStatusBarFrame) {
    postCall(K_NAME(UIApplicationDelegate, applicationWillChangeStatusBarFrame),
             {{"application", application}, {"newStatusBarFrame", NSValue::valueWithCGRect(newStatusBarFrame)}});
}

void KDelegateNotifier::applicationDidChangeStatusBarFrame(const Ref<UIApplication>& application,
                                                           CGRect oldStatusBarFrame) {
    postCall(K_NAME(UIApplicationDelegate, applicationDidChangeStatusBarFrame),
             {{"application", application}, {"oldStatusBarFrame", NSValue::valueWithCGRect(oldStatusBarFrame)}});
}

void KDelegateNotifier::applicationDidRegisterForRemoteNotificationsWithDeviceToken(
    const Ref<UIApplication>& application, const Ref<NSData>& deviceToken) {
    postCall(K_NAME(UIApplicationDelegate, applicationDidRegisterForRemoteNotificationsWithDeviceToken),
             {{"application", application}, {"deviceToken", deviceToken}});
}

void KDelegateNotifier::applicationDidFailToRegisterForRemoteNotificationsWithError(
    const Ref<UIApplication>& application, const Ref<NSError>& error) {
    postCall(K_NAME(UIApplicationDelegate, applicationDidFailToRegisterForRemoteNotificationsWithError),
             {{"application", application}, {"error", error}});
}

void KDelegateNotifier::applicationDidReceiveRemoteNotification(const Ref<UIApplication>& application,
                                                                const Ref<NSDictionary>& userInfo) {
    postCall(K_NAME(UIApplicationDelegate, applicationDidReceiveRemoteNotification),
             {{"application", application}, {"userInfo", userInfo}});
}

void KDelegateNotifier::applicationDidReceiveLocalNotification(const Ref<UIApplication>& application,
                                                               const Id& notification) {
    postCall(K_NAME(UIApplicationDelegate, applicationDidReceiveLocalNotification),
             {{"application", application}, {"notification", notification}});
}

Ref<UIWindow> KDelegateNotifier::window() const {
    // Asking posts, which the platform's const getter does not foresee.
    auto* notifier = const_cast<KDelegateNotifier*>(this);
    return as<UIWindow>(notifier->postWithDefault(K_NAME(UIApplicationDelegate, window), nullptr,
                                                  NSMutableDictionary::dictionary()));
}

void KDelegateNotifier::setWindow(const Ref<UIWindow>& window) {
    postCall(K_NAME(UIApplicationDelegate, setWindow), {{"window", window}});
}
