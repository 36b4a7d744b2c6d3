// The push notifications manager receiving remote notifications: while the application runs (an alert
// with its buttons, a sound) or at its launch.
#include "Kestrel/AppFramework/PushNotificationsManager/KAFPushNotificationsManager.h"
#include "Kestrel/AppFramework/PushNotificationsManager/KAFPushNotificationsSettings.h"

#include <string>
#include <utility>
#include <vector>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/View/AlertController/KAlertAction.h"
#include "Kestrel/View/AlertController/KAlertController.h"
#include "Platform/AVFoundation/AVAudioPlayer.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/UIKit/UIApplication.h"

using namespace kaf_push;

namespace {
// Key paths are built once. The two switches are read from the configuration on each notification,
// so a change applies to the next one. The application name is a plain key path and gives the
// alert's title.
const Ref<NSString> kWhenRunning = setting("receive.whenRunning.enabled");
const Ref<NSString> kWhenNotRunning = setting("receive.whenNotRunning.enabled");
const Ref<NSString> kApplicationName = ns("KAF.application.name");

// A payload's flag or number, as the platform reads a number or a numeric text.
bool flag(const Id& value) {
    // An NSNumber or an NSString gives its boolValue, and any other value, nil included, gives
    // false. So an absent "a", "b" or "show-view" key turns its feature off.
    if (auto number = as<NSNumber>(value)) return number->boolValue();
    if (auto text = as<NSString>(value)) return text->boolValue();
    return false;
}

}  // namespace

// Handles a remote notification that arrives while the application runs, and only when there is a
// context and the whenRunning switch is on. The "a" flag plays the sound named in the payload's
// aps dictionary. The "b" flag, together with an aps alert, shows an alert with buttons. Otherwise
// the action is taken at once and the payload is marked handled.
void KAFPushNotificationsManager::applicationDidReceiveRemoteNotification(const Ref<NSNotification>& notification) {
    KAFLogMethodCall(this, "applicationDidReceiveRemoteNotification:");
    Ref<KAFContext> ctx = context();
    if (!ctx || !ctx->config()->BOOLForKeyPath(kWhenRunning)) return;
    // The payload sits one level down, under "userInfo" inside the notification's userInfo. A
    // missing notification, userInfo or dictionary gives nil, and the method then returns without
    // acting.
    auto payload = as<NSDictionary>(notification && notification->userInfo() ? notification->userInfo()->objectForKey("userInfo")
                                                                             : nullptr);
    // takeIn must succeed first: it appends the payload's kept entry to
    // receivedPushNotifications_, and the alert branch below reads that entry back with back().
    if (!payload || !takeIn(payload)) return;
    auto aps = as<NSDictionary>(payload->objectForKey("aps"));
    // The sound plays only when the "a" flag is true and aps is a dictionary. A sound value that
    // is not a string is skipped.
    if (flag(payload->objectForKey("a")) && aps) {
        if (auto sound = as<NSString>(aps->objectForKey("sound"))) playSound(sound);
    }
    Id alert = aps ? aps->objectForKey("alert") : nullptr;
    // Without the "b" flag, or with no alert in aps, no alert is shown: the action runs
    // immediately and handled() drops the payload from the received list.
    if (!flag(payload->objectForKey("b")) || !alert) {
        takeActionForPushNotification(payload);
        return handled(payload);
    }

    Ref<NSString> message;
    bool showView = false;
    // A plain-text alert always gets a View button. A dictionary alert takes its text from "body"
    // and gets View only when "show-view" is truthy. Any other alert type leaves the message nil
    // and View absent.
    if (auto text = as<NSString>(alert)) {
        message = text;
        showView = true;
    } else if (auto dictionary = as<NSDictionary>(alert)) {
        message = as<NSString>(dictionary->objectForKey("body"));
        showView = flag(dictionary->objectForKey("show-view"));
    }
    simulatePushNotificationAlertController_ = nullptr;
    auto title = as<NSString>(optional(ctx->config(), kApplicationName));
    Ref<KAlertController> controller = KAlertController::alertControllerWithTitle(title, message, KAlertControllerStyleAlert);
    // The buttons hold the manager weakly, so the alert does not keep it alive; once the manager
    // is gone, a tap does nothing.
    Weak<KAFPushNotificationsManager> weak = weakSelf<KAFPushNotificationsManager>();
    // Close only marks the pending payload handled. View, added below, also takes the payload's
    // action.
    controller->addAction(KAlertAction::actionWithTitle(ns("Close"), KAlertActionStyleCancel, [weak](const Ref<KAlertAction>&) {
        if (auto me = weak.lock()) me->applicationDidReceiveRemoteNotificationAndUserTouchedCloseButton();
    }));
    if (showView) {
        controller->addAction(KAlertAction::actionWithTitle(ns("View"), KAlertActionStyleDefault, [weak](const Ref<KAlertAction>&) {
            if (auto me = weak.lock()) me->applicationDidReceiveRemoteNotificationAndUserTouchedViewButton();
        }));
    }
    simulatePushNotificationAlertController_ = controller;
    // The alert that this one replaces is done with, and so is its payload.
    UIKeptRemoteNotification kept = receivedPushNotifications_.back();
    // A previous alert's payload that was never answered is removed without its action being
    // taken. The same payload arriving again is not removed.
    if (alertPayload_ && alertPayload_.payload() != payload) handled(alertPayload_.payload());
    alertPayload_ = std::move(kept);
    presentAlert(controller);
}

// At launch the payload sits in the launch options under
// UIApplicationLaunchOptionsRemoteNotificationKey. When whenNotRunning is on, its action is taken
// at once, with no alert or sound, and the payload is then marked handled.
void KAFPushNotificationsManager::applicationDidFinishLaunching(const Ref<NSNotification>& notification) {
    KAFLogMethodCall(this, "applicationDidFinishLaunching:");
    Ref<KAFContext> ctx = context();
    Ref<NSDictionary> options = notification ? notification->userInfo() : nullptr;
    auto payload = options ? as<NSDictionary>(options->objectForKey(UIApplicationLaunchOptionsRemoteNotificationKey)) : nullptr;
    if (!ctx || !payload || !ctx->config()->BOOLForKeyPath(kWhenNotRunning) || !takeIn(payload)) return;
    takeActionForPushNotification(payload);
    handled(payload);
}

void KAFPushNotificationsManager::applicationDidReceiveRemoteNotificationAndUserTouchedViewButton() {
    KAFLogMethodCall(this, "applicationDidReceiveRemoteNotificationAndUserTouchedViewButton");
    // Acts on whatever alertPayload_ holds at tap time. It is empty if handled() already cleared
    // it.
    if (Ref<NSDictionary> payload = alertPayload_.payload()) {
        takeActionForPushNotification(payload);
        handled(payload);
    }
}

void KAFPushNotificationsManager::applicationDidReceiveRemoteNotificationAndUserTouchedCloseButton() {
    KAFLogMethodCall(this, "applicationDidReceiveRemoteNotificationAndUserTouchedCloseButton");
    if (Ref<NSDictionary> payload = alertPayload_.payload()) handled(payload);
}

// Returns the payloads still waiting, in arrival order; each handled payload has already been
// erased.
Ref<NSArray> KAFPushNotificationsManager::receivedPushNotifications() const {
    auto payloads = NSMutableArray::arrayWithCapacity(receivedPushNotifications_.size());
    for (const UIKeptRemoteNotification& kept : receivedPushNotifications_) payloads->addObject(kept.payload());
    return payloads;
}

// keep() may refuse a payload. In that case nothing is recorded and both callers stop without
// acting.
bool KAFPushNotificationsManager::takeIn(const Ref<NSDictionary>& payload) {
    UIKeptRemoteNotification kept = UIKeptRemoteNotification::keep(payload);
    if (!kept) return false;
    receivedPushNotifications_.push_back(std::move(kept));
    return true;
}

// Erases every kept entry whose payload compares equal. It also empties alertPayload_ when it
// holds the same payload, so a later button tap finds nothing.
void KAFPushNotificationsManager::handled(const Ref<NSDictionary>& payload) {
    std::erase_if(receivedPushNotifications_,
                  [&](const UIKeptRemoteNotification& kept) { return kept.payload() == payload; });
    if (alertPayload_.payload() == payload) alertPayload_ = {};
}

// The name splits at its first dot. For example, "ding.caf" gives name "ding" and type "caf", and
// "ding" gives type "aiff". For "a.b.c", the type is the text between the first two dots, "b", and
// the rest is ignored.
void KAFPushNotificationsManager::playSound(const Ref<NSString>& soundName) {
    std::string text = soundName->utf8();
    size_t dot = text.find('.');
    std::string name = text.substr(0, dot);
    std::string type = "aiff";
    if (dot != std::string::npos) {
        size_t second = text.find('.', dot + 1);
        // For "a.b.c", dot is 1 and second is 3, so the length is 3-1-1 = 1, which gives "b". With
        // no second dot, everything after the first dot is the type.
        type = text.substr(dot + 1, second == std::string::npos ? std::string::npos : second - dot - 1);
    }
    // A payload names a resource of the package, never a path.
    if (name.empty() || name.find('/') != std::string::npos || type.find('/') != std::string::npos) return;
    Ref<KAFContext> ctx = context();
    // The resource is looked up in the context's main bundle. With no context or no such resource
    // the path is nil and nothing plays.
    Ref<NSString> path = ctx ? ctx->mainBundle()->pathForResourceOfType(ns(name), ns(type)) : nullptr;
    if (!path) return;
    try {
        Ref<AVAudioPlayer> player = AVAudioPlayer::playerWithContentsOfURL(NSURL::fileURLWithPath(path));
        // The player is stored only when play() reports success, which holds a reference to it
        // after this method returns; the next sound replaces it.
        if (player && player->play()) soundPlayer_ = player;
    } catch (...) {
        // A sound that cannot play is left out.
    }
}
