#pragma once
// The push notifications component ("pushNotificationsManager"). Once the check-in has ended it cancels
// the scheduled local notifications (when configured), registers for remote notifications and schedules
// the configured local notifications; a device login that will never check in (made after launching had
// finished) is not waited for (KAFDeviceLoginToWaitFor). It reports a new device token to the
// application's own server and registers it with the push service, caches it in the user defaults,
// reports a failed registration, and acts on remote notifications: while the application runs it may
// play their sound and show their alert with "Close" and "View" before it acts; a notification that
// launched the application is acted on at once.
//
// A payload is kept only until it is handled: acted on, or its alert closed or replaced by the next
// notification's. What is kept is charged to the remote notifications' memory (UIKeptRemoteNotification,
// shared with every other keeper of the same payload); a payload that does not fit is dropped with a log
// line, and nothing is done for it.
//
// A payload's action ("c") is 1: open the URL in "d" and quit, 2: show the alert that "d" describes (a
// dictionary, or the URL of its JSON text), 3: quit. Payloads are outside input: a URL is opened or read
// only when its scheme is http, https or one of the application's own (the Info.plist's
// CFBundleURLTypes); the buttons of a payload's alert never raise and open only such URLs; the alert's
// JSON text is read off the main thread; payload text is shown, never used as a format.
//
// The token reports run one after the other on the context's background serial queue; everything they
// need from the configuration is read on the main thread first, and their log lines go back to the main
// thread. A token whose report to the server failed is taken out of the cache, so that the next
// registration reports it again. A registration whose notification carries no token is logged and
// neither reported nor cached. The push service's application key and secret go to the request as its
// credentials (never into a URL or a log line), and only over https or to a loopback address: another
// service URL is refused with a log line.
//
// Settings under "KAF.context.components.pushNotificationsManager.": "register.enabled",
// "register.transmitToken", "register.transmitTokenIfUnchanged", "register.cacheToken.enabled" and
// ".key", "register.transmitTokenToServer.enabled", ".host", ".path", "register.companyReverseDNS",
// "register.developerID", "register.transmitTokenToUA.enabled", ".URL" (the push service's address,
// "https://host[:port]"), ".applicationKey", ".applicationSecret",
// "register.transmitRegisterErrorToServer.enabled", ".host", ".path", "receive.whenRunning.enabled",
// "receive.whenNotRunning.enabled", "localNotifications.cancelAllOnLaunch",
// "localNotifications.autoSchedule.enabled" and ".notifications" (local-notification descriptions; the
// first KAFPushNotificationsMaximumLocalNotifications of them are scheduled, as one batch, and the rest
// are left with a log line).

#include <vector>

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Platform/AVFoundation/AVFoundationFwd.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIKeptRemoteNotification.h"

class KAlertController;

// How many of the configured local notifications are scheduled at most: the configuration may come from
// the server, and a device keeps no more than this many scheduled for an application.
inline constexpr unsigned KAFPushNotificationsMaximumLocalNotifications = 64;

class KAFPushNotificationsManager : public KAFContextComponent {
    K_CLASS(KAFPushNotificationsManager, KAFContextComponent)

    static Ref<NSString> componentName() { return ns("pushNotificationsManager"); }
    void initWithContext(const Ref<KAFContext>& context) override;
    ~KAFPushNotificationsManager() override;

    // The payloads taken in and not yet handled, in arrival order.
    Ref<NSArray> receivedPushNotifications() const;
    const Ref<KAlertController>& simulatePushNotificationAlertController() const {
        return simulatePushNotificationAlertController_;
    }
    const Ref<KAlertController>& pushNotificationActionAlertController() const {
        return pushNotificationActionAlertController_;
    }

    void checkRegisterForRemoteNotifications();
    void deviceLoginDidEnd(const Ref<NSNotification>& notification);
    void applicationDidRegisterUserNotificationSettings(const Ref<NSNotification>& notification);
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(const Ref<NSNotification>& notification);
    void applicationDidFailToRegisterForRemoteNotificationsWithError(const Ref<NSNotification>& notification);
    void applicationDidReceiveRemoteNotification(const Ref<NSNotification>& notification);
    void applicationDidFinishLaunching(const Ref<NSNotification>& notification);
    // "View" acts on the payload whose alert it belongs to.
    void applicationDidReceiveRemoteNotificationAndUserTouchedViewButton();
    void applicationDidReceiveRemoteNotificationAndUserTouchedCloseButton();
    void applicationDidReceiveLocalNotification(const Ref<NSNotification>& notification);
    void checkCancelAllLocalNotifications();
    void checkAutoScheduleLocalNotifications();
    void takeActionForPushNotification(const Ref<NSDictionary>& payload);

    // The player of the last notification sound (kept while it plays); nil before the first.
    const Ref<AVAudioPlayer>& soundPlayer() const { return soundPlayer_; }

protected:
    KAFPushNotificationsManager() = default;

private:
    // The report of the token to the application's own server and its registration with the push service.
    void transmitToken(const Ref<NSString>& token);
    // The parameters of a report: the network manager's own copy of its default query, with the company
    // and developer added to "application".
    Ref<NSMutableDictionary> reportParameters();
    void playSound(const Ref<NSString>& soundName);
    void showActionAlert(const Id& description);
    // The alert presented over the root view controller of the view component's user interface.
    void presentAlert(const Ref<KAlertController>& alert);
    // The alert of a description from a payload, shown once it is made safe.
    void presentActionAlertDescription(const Id& description);
    // Keeps the payload until it is handled; false when it does not fit (it is then dropped).
    bool takeIn(const Ref<NSDictionary>& payload);
    // The payload is handled: it is no longer kept.
    void handled(const Ref<NSDictionary>& payload);

    std::vector<UIKeptRemoteNotification> receivedPushNotifications_;
    Ref<KAlertController> simulatePushNotificationAlertController_;
    Ref<KAlertController> pushNotificationActionAlertController_;
    // The payload whose alert the running-time alert shows, until it is handled.
    UIKeptRemoteNotification alertPayload_;
    // The last notification sound, kept while it plays.
    Ref<AVAudioPlayer> soundPlayer_;
};
