#pragma once
// Stands in as the delegate of an application or of a text field and turns every delegate call into a
// notification on its own centre, with itself as the object, so that any number of observers can follow
// the calls. The notification's userInfo holds the call's arguments under the keys of the table below.
// For calls that answer something the userInfo is mutable and holds the answer under
// KDelegateNotifierNotificationUserInfoReturnValueKey (the null object for nil); an observer replaces
// it there and the call answers what it finds after the post. Nothing is posted before somebody has
// asked for the centre; the calls then answer their defaults (YES, or nil for the window).
//
// Notification names: "KDelegateNotifier_", the protocol, "_", the delegate selector without its colons
// and with every part after the first capitalised, and "Notification".

#include <initializer_list>

#include "Kestrel/Misc/KNotificationCenterOwner.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UITextField.h"

extern const Ref<NSString> KDelegateNotifierNotificationUserInfoReturnValueKey;

// Protocol and selector (its notification-name form) of every call, in the order of the delegate methods.
#define K_DELEGATE_NOTIFIER_CALLS(X)                                                     \
    X(UITextFieldDelegate, textFieldShouldBeginEditing)                                  \
    X(UITextFieldDelegate, textFieldDidBeginEditing)                                     \
    X(UITextFieldDelegate, textFieldShouldEndEditing)                                    \
    X(UITextFieldDelegate, textFieldDidEndEditing)                                       \
    X(UITextFieldDelegate, textFieldShouldChangeCharactersInRangeReplacementString)      \
    X(UITextFieldDelegate, textFieldShouldClear)                                         \
    X(UITextFieldDelegate, textFieldShouldReturn)                                        \
    X(UIApplicationDelegate, applicationDidFinishLaunching)                              \
    X(UIApplicationDelegate, applicationDidFinishLaunchingWithOptions)                   \
    X(UIApplicationDelegate, applicationDidBecomeActive)                                 \
    X(UIApplicationDelegate, applicationWillResignActive)                                \
    X(UIApplicationDelegate, applicationHandleOpenURL)                                   \
    X(UIApplicationDelegate, applicationOpenURLSourceApplicationAnnotation)              \
    X(UIApplicationDelegate, applicationDidReceiveMemoryWarning)                         \
    X(UIApplicationDelegate, applicationWillTerminate)                                   \
    X(UIApplicationDelegate, applicationSignificantTimeChange)                           \
    X(UIApplicationDelegate, applicationWillChangeStatusBarOrientationDuration)          \
    X(UIApplicationDelegate, applicationDidChangeStatusBarOrientation)                   \
    X(UIApplicationDelegate, applicationWillChangeStatusBarFrame)                        \
    X(UIApplicationDelegate, applicationDidChangeStatusBarFrame)                         \
    X(UIApplicationDelegate, applicationDidRegisterForRemoteNotificationsWithDeviceToken) \
    X(UIApplicationDelegate, applicationDidFailToRegisterForRemoteNotificationsWithError) \
    X(UIApplicationDelegate, applicationDidReceiveRemoteNotification)                    \
    X(UIApplicationDelegate, applicationDidReceiveLocalNotification)                     \
    X(UIApplicationDelegate, applicationDidEnterBackground)                              \
    X(UIApplicationDelegate, applicationWillEnterForeground)                             \
    X(UIApplicationDelegate, applicationProtectedDataWillBecomeUnavailable)              \
    X(UIApplicationDelegate, applicationProtectedDataDidBecomeAvailable)                 \
    X(UIApplicationDelegate, window)                                                     \
    X(UIApplicationDelegate, setWindow)

#define K_DELEGATE_NOTIFIER_DECLARE_NAME(Protocol, call) \
    extern const Ref<NSString> KDelegateNotifier_##Protocol##_##call##Notification;
K_DELEGATE_NOTIFIER_CALLS(K_DELEGATE_NOTIFIER_DECLARE_NAME)
#undef K_DELEGATE_NOTIFIER_DECLARE_NAME

class KDelegateNotifier : public NSObject,
                          public UITextFieldDelegate,
                          public UIApplicationDelegate,
                          public KNotificationCenterOwner {
    K_CLASS(KDelegateNotifier, NSObject)

    static Ref<KDelegateNotifier> notifier() { return make<KDelegateNotifier>(); }

    // Posts the notification with an immutable userInfo of the pairs object, key, object, key, ... The
    // list ends at the first nil object: that pair and all later ones are left out.
    void postNotificationNameUserInfoObjectsAndKeys(const Ref<NSString>& name, std::initializer_list<Id> objectsAndKeys);
    // Posts with a mutable userInfo of the pairs and the default under the answer key (the null object
    // for nil); answers what is under that key after the post, nil for the null object.
    Id postNotificationNameDefaultReturnValueUserInfoObjectsAndKeys(const Ref<NSString>& name, const Id& defaultReturnValue,
                                                                    std::initializer_list<Id> objectsAndKeys);

    // Kept for the owner; the notifier never calls it.
    Id delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<NSObject>& delegate) { delegate_ = delegate; }

    // UITextFieldDelegate: "textField"; the range call adds "range" (an NSValue) and "string".
    bool textFieldShouldBeginEditing(const Ref<UITextField>& textField) override;
    void textFieldDidBeginEditing(const Ref<UITextField>& textField) override;
    bool textFieldShouldEndEditing(const Ref<UITextField>& textField) override;
    void textFieldDidEndEditing(const Ref<UITextField>& textField) override;
    bool textFieldShouldChangeCharactersInRange(const Ref<UITextField>& textField, NSRange range,
                                                const Ref<NSString>& replacement) override;
    bool textFieldShouldClear(const Ref<UITextField>& textField) override;
    bool textFieldShouldReturn(const Ref<UITextField>& textField) override;

    // UIApplicationDelegate: "application" and the arguments under the names of the selector's parts
    // ("launchOptions", "url", "sourceApplication", "annotation", "newStatusBarOrientation", "duration",
    // "oldStatusBarOrientation", "newStatusBarFrame", "oldStatusBarFrame", "deviceToken", "error",
    // "userInfo", "notification", "window").
    void applicationDidFinishLaunching(const Ref<UIApplication>& application) override;
    bool applicationDidFinishLaunchingWithOptions(const Ref<UIApplication>& application,
                                                  const Ref<NSDictionary>& launchOptions) override;
    void applicationDidBecomeActive(const Ref<UIApplication>& application) override;
    void applicationWillResignActive(const Ref<UIApplication>& application) override;
    bool applicationHandleOpenURL(const Ref<UIApplication>& application, const Ref<NSURL>& url) override;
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
    Ref<UIWindow> window() const override;
    void setWindow(const Ref<UIWindow>& window) override;

protected:
    KDelegateNotifier() = default;

private:
    // One pair of the userInfo of a delegate call: its key and the argument, which may be nil.
    struct Argument {
        const char* key;
        Id value;
    };
    // Posts the call's notification with the arguments that are not nil (a nil argument leaves out its
    // own key only).
    void postCall(const Ref<NSString>& name, std::initializer_list<Argument> arguments);
    bool askCall(const Ref<NSString>& name, std::initializer_list<Argument> arguments);
    Ref<NSMutableDictionary> userInfoOfPairs(std::initializer_list<Id> objectsAndKeys) const;
    Ref<NSMutableDictionary> userInfoOfArguments(std::initializer_list<Argument> arguments) const;
    Id postWithDefault(const Ref<NSString>& name, const Id& defaultReturnValue,
                       const Ref<NSMutableDictionary>& userInfo);

    Weak<NSObject> delegate_;
};
