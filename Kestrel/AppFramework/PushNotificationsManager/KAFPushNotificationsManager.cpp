// The push notifications manager: its observers, the registration for remote notifications and the
// local notifications. Receiving remote notifications is in KAFPushNotificationsManagerReceiving.cpp.
#include "Kestrel/AppFramework/PushNotificationsManager/KAFPushNotificationsManager.h"
#include "Kestrel/AppFramework/PushNotificationsManager/KAFPushNotificationsSettings.h"

#include <string>

#include "Kestrel/AppFramework/AppLifecycle/KAFAppLifecycle.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UILocalNotification.h"

K_DEFINE_CLASS(KAFPushNotificationsManager)

namespace kaf_push {

// Builds the configuration key path of one of this component's settings from the component's name
// and the key, as the constants below do for each setting they read.
Ref<NSString> setting(const char* key) {
    return KAFContextComponent::settingKeyPath(KAFPushNotificationsManager::componentName(), key);
}

// A value of the configuration that may be absent: nil then.
Id optional(const Ref<KAFConfig>& config, const Ref<NSString>& keyPath) {
    return config->hasObjectForKeyPath(keyPath) ? config->objectForKeyPath(keyPath) : nullptr;
}

}  // namespace kaf_push

using namespace kaf_push;

namespace {
// These key paths are built once, when the file's statics are initialized, and each check below
// reads the current configuration value through them on every call.
const Ref<NSString> kRegisterEnabled = setting("register.enabled");
const Ref<NSString> kCancelAllOnLaunch = setting("localNotifications.cancelAllOnLaunch");
const Ref<NSString> kAutoScheduleEnabled = setting("localNotifications.autoSchedule.enabled");
const Ref<NSString> kAutoScheduleNotifications = setting("localNotifications.autoSchedule.notifications");

// Badge, sound and alert.
constexpr NSUInteger kRemoteNotificationTypes = 7;

}  // namespace

void KAFPushNotificationsManager::initWithContext(const Ref<KAFContext>& context) {
    // The base initializer runs first, since the checks below reach the configuration and the
    // application through context().
    KAFContextComponent::initWithContext(context);
    auto me = self<KAFPushNotificationsManager>();
    // When a device login is to be waited for, only its end notification, posted by that login
    // object, is observed here, and deviceLoginDidEnd later runs the same two checks; otherwise
    // they run at once.
    if (Ref<KAFContextComponent> deviceLogin = KAFDeviceLoginToWaitFor(context, this)) {
        context->notificationCenter()->addObserver(me, &KAFPushNotificationsManager::deviceLoginDidEnd,
                                                   KAFDeviceLoginDidEndNotification, deviceLogin);
    } else {
        // Cancelling comes before registering because registering also schedules the configured
        // local notifications; in the other order the cancel would remove the ones just scheduled.
        checkCancelAllLocalNotifications();
        checkRegisterForRemoteNotifications();
    }
    // The lifecycle observers are added whether or not a login is waited for, and each takes only
    // notifications posted by the context's lifecycle object.
    Ref<NSNotificationCenter> center = context->notificationCenter();
    Ref<KAFAppLifecycle> lifecycle = context->appLifecycle();
    center->addObserver(me, &KAFPushNotificationsManager::applicationDidRegisterUserNotificationSettings,
                        KAFAppLifecycleApplicationDidRegisterUserNotificationSettingsNotification, lifecycle);
    center->addObserver(me, &KAFPushNotificationsManager::applicationDidRegisterForRemoteNotificationsWithDeviceToken,
                        KAFAppLifecycleApplicationDidRegisterForRemoteNotificationsWithDeviceTokenNotification, lifecycle);
    center->addObserver(me, &KAFPushNotificationsManager::applicationDidFailToRegisterForRemoteNotificationsWithError,
                        KAFAppLifecycleApplicationDidFailToRegisterForRemoteNotificationsWithErrorNotification, lifecycle);
    center->addObserver(me, &KAFPushNotificationsManager::applicationDidReceiveRemoteNotification,
                        KAFAppLifecycleApplicationDidReceiveRemoteNotificationNotification, lifecycle);
    center->addObserver(me, &KAFPushNotificationsManager::applicationDidReceiveLocalNotification,
                        KAFAppLifecycleApplicationDidReceiveLocalNotificationNotification, lifecycle);
    // The launch is observed on the default center with no object, so a launch notification from
    // any sender reaches it, unlike the observers on the context's own center.
    NSNotificationCenter::defaultCenter()->addObserver(me, &KAFPushNotificationsManager::applicationDidFinishLaunching,
                                                       UIApplicationDidFinishLaunchingNotification, nullptr);
}

KAFPushNotificationsManager::~KAFPushNotificationsManager() {
    // Both centers are cleared of this observer; the context may already be gone, and its center
    // is then skipped.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (Ref<KAFContext> ctx = context()) ctx->notificationCenter()->removeObserver(this);
}

// ---------------------------------------------------------------------------------------------------
// Registration and local notifications.

void KAFPushNotificationsManager::checkRegisterForRemoteNotifications() {
    KAFLogMethodCall(this, "checkRegisterForRemoteNotifications");
    Ref<KAFContext> ctx = context();
    // With registration turned off nothing is registered and, on this path, nothing is
    // auto-scheduled either.
    if (!ctx || !ctx->config()->BOOLForKeyPath(kRegisterEnabled)) return;
    // The platform registers by notification types (it has no separate user-notification settings), so the
    // configured local notifications are scheduled at once.
    ctx->sharedApplication()->registerForRemoteNotificationTypes(kRemoteNotificationTypes);
    checkAutoScheduleLocalNotifications();
}

void KAFPushNotificationsManager::deviceLoginDidEnd(const Ref<NSNotification>&) {
    KAFLogMethodCall(this, "deviceLoginDidEnd:");
    // Only the login-end observation is dropped, so these checks run once for the check-in while
    // the lifecycle observers stay in place.
    if (Ref<KAFContext> ctx = context()) ctx->notificationCenter()->removeObserver(this, KAFDeviceLoginDidEndNotification, nullptr);
    checkCancelAllLocalNotifications();
    checkRegisterForRemoteNotifications();
}

void KAFPushNotificationsManager::applicationDidRegisterUserNotificationSettings(const Ref<NSNotification>&) {
    Ref<KAFContext> ctx = context();
    if (!ctx) return;
    // Unlike checkRegisterForRemoteNotifications, this path auto-schedules the configured local
    // notifications even when registration is turned off.
    if (ctx->config()->BOOLForKeyPath(kRegisterEnabled)) {
        ctx->sharedApplication()->registerForRemoteNotificationTypes(kRemoteNotificationTypes);
    }
    checkAutoScheduleLocalNotifications();
}

void KAFPushNotificationsManager::checkCancelAllLocalNotifications() {
    KAFLogMethodCall(this, "checkCancelAllLocalNotifications");
    Ref<KAFContext> ctx = context();
    // A missing context or the setting being off leaves the scheduled local notifications in
    // place.
    if (ctx && ctx->config()->BOOLForKeyPath(kCancelAllOnLaunch)) ctx->sharedApplication()->cancelAllLocalNotifications();
}

void KAFPushNotificationsManager::checkAutoScheduleLocalNotifications() {
    KAFLogMethodCall(this, "checkAutoScheduleLocalNotifications");
    Ref<KAFContext> ctx = context();
    if (!ctx || !ctx->config()->BOOLForKeyPath(kAutoScheduleEnabled)) return;
    Ref<NSArray> descriptions = ctx->config()->NSArrayForKeyPath(kAutoScheduleNotifications);
    // A nil array counts as 0: the loop does not run, the batch stays empty and nothing is
    // scheduled.
    NSUInteger count = descriptions ? descriptions->count() : 0;
    // With 70 descriptions configured, for instance, the log line reads 70 and 64, count becomes
    // 64 and only indices 0 to 63 are converted.
    if (count > KAFPushNotificationsMaximumLocalNotifications) {
        KAFLogMessage(this,
                      NSString::stringWithFormat("%lu local notifications are configured: the first %u are scheduled",
                                                 static_cast<unsigned long>(count),
                                                 KAFPushNotificationsMaximumLocalNotifications),
                      NSArray::array(), ns(3));
        count = KAFPushNotificationsMaximumLocalNotifications;
    }
    auto notifications = NSMutableArray::arrayWithCapacity(count);
    for (NSUInteger i = 0; i < count; ++i) {
        // Each description is converted on its own; one that makes no local notification is logged
        // with its index and skipped, so the batch holds only the ones that converted, e.g. 63 of
        // 64 when one fails.
        Ref<UILocalNotification> notification = KDictionaryValueConverter::convertValueToValueOfType<UILocalNotification>(
            descriptions->objectAtIndex(i), KDictionaryValueTypeUILocalNotification);
        if (notification) {
            notifications->addObject(notification);
        } else {
            KAFLogMessage(this, NSString::stringWithFormat("Local notification %lu is not a description of one",
                                                           static_cast<unsigned long>(i)),
                          NSArray::array(), ns(3));
        }
    }
    // One batch: the schedule is written once.
    if (notifications->count() > 0) ctx->sharedApplication()->scheduleLocalNotifications(notifications);
}

void KAFPushNotificationsManager::applicationDidReceiveLocalNotification(const Ref<NSNotification>& notification) {
    KAFLogMethodCall(this, "applicationDidReceiveLocalNotification:");
    // The received local notification is read from the userInfo key "notification", nil when the
    // notification or its userInfo is missing, and is only logged; nothing else is done with it.
    Id local = notification && notification->userInfo() ? notification->userInfo()->objectForKey("notification") : nullptr;
    KAFLogMessage(this, NSLogDescription(local), NSArray::array(), ns(6));
}

