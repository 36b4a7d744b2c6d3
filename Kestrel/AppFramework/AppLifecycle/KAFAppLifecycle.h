#pragma once
// The application-lifecycle component ("appLifecycle"): the application delegate hands it every event of
// the platform, and it turns each into one notification on the context's centre, sent by itself, so that
// components follow the application's events without being its delegate. For launching and opening a
// URL the userInfo is mutable and holds "return": observers may change the answer that goes back to the
// platform.

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Platform/UIKit/UIApplication.h"

inline const Ref<NSString> KAFAppLifecycleApplicationWillFinishLaunchingWithOptionsNotification =
    ns("KAFAppLifecycleApplicationWillFinishLaunchingWithOptionsNotification");
inline const Ref<NSString> KAFAppLifecycleApplicationDidFinishLaunchingWithOptionsNotification =
    ns("KAFAppLifecycleApplicationDidFinishLaunchingWithOptionsNotification");
inline const Ref<NSString> KAFAppLifecycleApplicationDidBecomeActiveNotification =
    ns("KAFAppLifecycleApplicationDidBecomeActiveNotification");
inline const Ref<NSString> KAFAppLifecycleApplicationWillResignActiveNotification =
    ns("KAFAppLifecycleApplicationWillResignActiveNotification");
inline const Ref<NSString> KAFAppLifecycleApplicationOpenURLSourceApplicationAnnotationNotification =
    ns("KAFAppLifecycleApplicationOpenURLSourceApplicationAnnotationNotification");
inline const Ref<NSString> KAFAppLifecycleApplicationDidReceiveMemoryWarningNotification =
    ns("KAFAppLifecycleApplicationDidReceiveMemoryWarningNotification");
inline const Ref<NSString> KAFAppLifecycleApplicationWillTerminateNotification =
    ns("KAFAppLifecycleApplicationWillTerminateNotification");
inline const Ref<NSString> KAFAppLifecycleApplicationSignificantTimeChangeNotification =
    ns("KAFAppLifecycleApplicationSignificantTimeChangeNotification");
inline const Ref<NSString> KAFAppLifecycleApplicationWillChangeStatusBarOrientationNotification =
    ns("KAFAppLifecycleApplicationWillChangeStatusBarOrientationNotification");
inline const Ref<NSString> KAFAppLifecycleApplicationDidChangeStatusBarOrientationNotification =
    ns("KAFAppLifecycleApplicationDidChangeStatusBarOrientationNotification");
inline const Ref<NSString> KAFAppLifecycleApplicationWillChangeStatusBarFrameNotification =
    ns("KAFAppLifecycleApplicationWillChangeStatusBarFrameNotification");
inline const Ref<NSString> KAFAppLifecycleApplicationDidChangeStatusBarFrameNotification =
    ns("KAFAppLifecycleApplicationDidChangeStatusBarFrameNotification");
inline const Ref<NSString> KAFAppLifecycleApplicationDidRegisterUserNotificationSettingsNotification =
    ns("KAFAppLifecycleApplicationDidRegisterUserNotificationSettingsNotification");
inline const Ref<NSString> KAFAppLifecycleApplicationDidRegisterForRemoteNotificationsWithDeviceTokenNotification =
    ns("KAFAppLifecycleApplicationDidRegisterForRemoteNotificationsWithDeviceTokenNotification");
inline const Ref<NSString> KAFAppLifecycleApplicationDidFailToRegisterForRemoteNotificationsWithErrorNotification =
    ns("KAFAppLifecycleApplicationDidFailToRegisterForRemoteNotificationsWithErrorNotification");
inline const Ref<NSString> KAFAppLifecycleApplicationDidReceiveRemoteNotificationNotification =
    ns("KAFAppLifecycleApplicationDidReceiveRemoteNotificationNotification");
inline const Ref<NSString> KAFAppLifecycleApplicationDidReceiveLocalNotificationNotification =
    ns("KAFAppLifecycleApplicationDidReceiveLocalNotificationNotification");
inline const Ref<NSString> KAFAppLifecycleApplicationDidEnterBackgroundNotification =
    ns("KAFAppLifecycleApplicationDidEnterBackgroundNotification");
inline const Ref<NSString> KAFAppLifecycleApplicationWillEnterForegroundNotification =
    ns("KAFAppLifecycleApplicationWillEnterForegroundNotification");
// These two names are spelt "Notificaton", and observers use exactly these texts.
inline const Ref<NSString> KAFAppLifecycleApplicationProtectedDataWillBecomeUnavailableNotificaton =
    ns("KAFAppLifecycleApplicationProtectedDataWillBecomeUnavailableNotificaton");
inline const Ref<NSString> KAFAppLifecycleApplicationProtectedDataDidBecomeAvailableNotificaton =
    ns("KAFAppLifecycleApplicationProtectedDataDidBecomeAvailableNotificaton");

class KAFAppLifecycle : public KAFContextComponent {
    K_CLASS(KAFAppLifecycle, KAFContextComponent)

    static Ref<NSString> componentName() { return ns("appLifecycle"); }
    void initWithContext(const Ref<KAFContext>& context) override;

    // The launch options of the latest launching event; nil before.
    const Ref<NSDictionary>& launchOptions() const { return launchOptions_; }
    // {"url", "sourceApplication", "annotation"} of the latest open-URL event (each when given); nil before.
    const Ref<NSDictionary>& openURLInformation() const { return openURLInformation_; }

    // Quits the application through the library's quit operation. No code of the framework calls it.
    void quitApplication(bool animated);
    // Sets the icon badge number when "KAF.context.components.appLifecycle.resetApplicationIconBadgeNumber.enabled".
    void checkResetApplicationIconBadgeNumber();
    // Posts on the context's centre with the component as sender.
    void postNotificationNameUserInfo(const Ref<NSString>& name, const Ref<NSDictionary>& userInfo);

    bool applicationWillFinishLaunchingWithOptions(const Ref<NSDictionary>& launchOptions);
    bool applicationDidFinishLaunchingWithOptions(const Ref<NSDictionary>& launchOptions);
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    bool applicationOpenURLSourceApplicationAnnotation(const Ref<NSURL>& url, const Ref<NSString>& sourceApplication,
                                                       const Id& annotation);
    void applicationDidReceiveMemoryWarning();
    void applicationWillTerminate();
    void applicationSignificantTimeChange();
    void applicationWillChangeStatusBarOrientationDuration(UIInterfaceOrientation newStatusBarOrientation,
                                                           NSTimeInterval duration);
    void applicationDidChangeStatusBarOrientation(UIInterfaceOrientation oldStatusBarOrientation);
    void applicationWillChangeStatusBarFrame(CGRect newStatusBarFrame);
    void applicationDidChangeStatusBarFrame(CGRect oldStatusBarFrame);
    void applicationDidRegisterUserNotificationSettings(const Id& notificationSettings);
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(const Ref<NSData>& deviceToken);
    void applicationDidFailToRegisterForRemoteNotificationsWithError(const Ref<NSError>& error);
    void applicationDidReceiveRemoteNotification(const Ref<NSDictionary>& userInfo);
    void applicationDidReceiveLocalNotification(const Id& notification);
    void applicationDidEnterBackground();
    void applicationWillEnterForeground();
    void applicationProtectedDataWillBecomeUnavailable();
    void applicationProtectedDataDidBecomeAvailable();

protected:
    KAFAppLifecycle() = default;

private:
    // Posts a mutable userInfo holding "return" with the default, and answers "return" afterwards.
    bool postQuestion(const Ref<NSString>& name, const Ref<NSMutableDictionary>& userInfo, bool defaultAnswer);
    Ref<NSDictionary> launchOptions_;
    Ref<NSDictionary> openURLInformation_;
};
