#pragma once
// The application-lifecycle component ("appLifecycle"): the application delegate hands it every event of
// the platform, and it turns each into one notification on the context's centre, sent by itself, so that
// components follow the application's events without being its delegate. For launching and opening a
// URL the userInfo is mutable and holds "return": observers may change the answer that goes back to the
// platform.

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIKeptRemoteNotification.h"

extern const Ref<NSString> KAFAppLifecycleApplicationWillFinishLaunchingWithOptionsNotification;
extern const Ref<NSString> KAFAppLifecycleApplicationDidFinishLaunchingWithOptionsNotification;
extern const Ref<NSString> KAFAppLifecycleApplicationDidBecomeActiveNotification;
extern const Ref<NSString> KAFAppLifecycleApplicationWillResignActiveNotification;
extern const Ref<NSString> KAFAppLifecycleApplicationOpenURLSourceApplicationAnnotationNotification;
extern const Ref<NSString> KAFAppLifecycleApplicationDidReceiveMemoryWarningNotification;
extern const Ref<NSString> KAFAppLifecycleApplicationWillTerminateNotification;
extern const Ref<NSString> KAFAppLifecycleApplicationSignificantTimeChangeNotification;
extern const Ref<NSString> KAFAppLifecycleApplicationWillChangeStatusBarOrientationNotification;
extern const Ref<NSString> KAFAppLifecycleApplicationDidChangeStatusBarOrientationNotification;
extern const Ref<NSString> KAFAppLifecycleApplicationWillChangeStatusBarFrameNotification;
extern const Ref<NSString> KAFAppLifecycleApplicationDidChangeStatusBarFrameNotification;
extern const Ref<NSString> KAFAppLifecycleApplicationDidRegisterUserNotificationSettingsNotification;
extern const Ref<NSString> KAFAppLifecycleApplicationDidRegisterForRemoteNotificationsWithDeviceTokenNotification;
extern const Ref<NSString> KAFAppLifecycleApplicationDidFailToRegisterForRemoteNotificationsWithErrorNotification;
extern const Ref<NSString> KAFAppLifecycleApplicationDidReceiveRemoteNotificationNotification;
extern const Ref<NSString> KAFAppLifecycleApplicationDidReceiveLocalNotificationNotification;
extern const Ref<NSString> KAFAppLifecycleApplicationDidEnterBackgroundNotification;
extern const Ref<NSString> KAFAppLifecycleApplicationWillEnterForegroundNotification;
// These two names are spelt "Notificaton", and observers use exactly these texts.
extern const Ref<NSString> KAFAppLifecycleApplicationProtectedDataWillBecomeUnavailableNotificaton;
extern const Ref<NSString> KAFAppLifecycleApplicationProtectedDataDidBecomeAvailableNotificaton;

class KAFAppLifecycle : public KAFContextComponent {
    K_CLASS(KAFAppLifecycle, KAFContextComponent)

    static Ref<NSString> componentName() { return ns("appLifecycle"); }
    void initWithContext(const Ref<KAFContext>& context) override;

    // The launch options of the latest launching event; nil before. A remote notification's payload among
    // them is kept within the remote notifications' memory (UIKeptRemoteNotification), and left out of
    // them, with a log line, when it does not fit.
    const Ref<NSDictionary>& launchOptions() const { return launchOptions_; }
    // {"url", "sourceApplication", "annotation"} of the latest open-URL event (each when given); nil before.
    const Ref<NSDictionary>& openURLInformation() const { return openURLInformation_; }
    // Whether did-finish-launching has been posted (YES from the moment its post begins): a component
    // made from then on has missed it.
    bool hasFinishedLaunching() const { return finishedLaunching_; }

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
    void keepLaunchOptions(const Ref<NSDictionary>& options);
    Ref<NSDictionary> launchOptions_;
    UIKeptRemoteNotification launchPayload_;
    Ref<NSDictionary> openURLInformation_;
    bool finishedLaunching_ = false;
};
