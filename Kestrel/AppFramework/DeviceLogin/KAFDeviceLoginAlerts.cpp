// The check-in's alerts: the failure, the application's status and the version's, how they are shown, and
// what their dismissal does.
#include "Kestrel/AppFramework/DeviceLogin/KAFDeviceLoginPrivate.h"

#include <string>
#include <utility>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/AppFramework/View/KAFView.h"
#include "Kestrel/AppFramework/View/UI/KAFViewUI.h"
#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Kestrel/Dictionary/KOutsideDescription.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Kestrel/Misc/KException.h"
#include "Kestrel/Misc/KRelativeDateFormatter.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/UIKit/UIViewController.h"

using kaf_device_login::dictionaryAt;

namespace {
const Ref<NSString> kFailedAlertKeyPath = ns("KAF.context.components.deviceLogin.HTTPRequestFailed.alertController");
const Ref<NSString> kVersionAlertKeyPath =
    ns("KAF.context.components.deviceLogin.applicationVersionStatus.alertController");
const Ref<NSString> kStoreURLKeyPath = ns("KAF.application.iTunes.URL.basic");

// The alert of a description, made from its cleaned copy. Each of the three descriptions comes from
// outside: the status message from the check-in answer, the version alert's update link from it too, and
// all of them from configuration that the answer may have merged. They are cleaned here, where the check-in
// turns them into alerts, since the answer's reading hands on the merged configuration unseen.
Ref<KAlertController> alertFromDescription(const Id& description, const Ref<KAFContext>& context) {
    Ref<NSDictionary> cleaned = KCleanedOutsideAlertDescription(description, context ? context->mainBundle() : nullptr);
    Ref<KAlertController> alert =
        cleaned ? KDictionaryValueConverter::convertValueToValueOfType<KAlertController>(cleaned, KDictionaryValueTypeKAlertController)
                : nullptr;
    if (alert) alert->setPrefrerredStyle(KAlertControllerStyleAlert);
    return alert;
}

// The message with the placeholder's range replaced, literally, by the phrase.
Ref<NSString> messageWithPhrase(const Ref<NSString>& message, NSRange placeholder, const Ref<NSString>& phrase) {
    return ns(message->substringToIndex(placeholder.location)->utf8() + phrase->utf8() +
              message->substringFromIndex(placeholder.location + placeholder.length)->utf8());
}
}  // namespace

Ref<KAlertController> KAFDeviceLogin::requestFailedAlertController() {
    if (!requestFailedAlertController_) {
        Ref<KAFContext> ctx = context();
        if (!ctx) return nullptr;
        requestFailedAlertController_ = alertFromDescription(ctx->config()->settingForKeyPath(kFailedAlertKeyPath), ctx);
        // Its dismissal ends the failed check-in, so that the launch moves on.
        if (requestFailedAlertController_) requestFailedAlertController_->setDelegate(weakSelf<KAFDeviceLogin>());
    }
    return requestFailedAlertController_;
}

Ref<KAlertController> KAFDeviceLogin::applicationStatusAlertController() {
    if (!applicationStatusAlertController_) {
        Ref<NSDictionary> message =
            dictionaryAt(dictionaryAt(dictionaryAt(requestResponse_, "application"), "status"), "message");
        auto description = NSMutableDictionary::dictionary();
        const std::pair<const char*, const char*> entries[] = {{"title", "short"}, {"message", "long"}, {"buttons", "options"}};
        for (const auto& [to, from] : entries) {
            if (Id entry = message ? message->objectForKey(from) : nullptr) description->setObjectForKey(entry, to);
        }
        applicationStatusAlertController_ = alertFromDescription(description, context());
        if (applicationStatusAlertController_) applicationStatusAlertController_->setDelegate(weakSelf<KAFDeviceLogin>());
    }
    return applicationStatusAlertController_;
}

Ref<KAlertController> KAFDeviceLogin::applicationVersionStatusAlertController() {
    if (applicationVersionStatusAlertController_) return applicationVersionStatusAlertController_;
    Ref<KAFContext> ctx = context();
    if (!ctx) return nullptr;
    Ref<KAFConfig> config = ctx->config();
    auto descriptions = as<NSDictionary>(config->settingForKeyPath(kVersionAlertKeyPath));
    Ref<NSDictionary> version = dictionaryAt(dictionaryAt(requestResponse_, "application"), "version");
    int status = applicationVersionStatus();
    Ref<NSMutableDictionary> description;
    if (status == KAFDeviceLoginApplicationVersionStatusTooLow) {
        description = as<NSMutableDictionary>(copyDeepMutableValue(dictionaryAt(descriptions, "tooLow")));
        // The second button, when the description has one, links to the update.
        auto buttons = description ? as<NSMutableArray>(description->objectForKey("buttons")) : nullptr;
        auto button = buttons && buttons->count() > 1 ? as<NSMutableDictionary>(buttons->objectAtIndex(1)) : nullptr;
        if (button) {
            auto info = as<NSMutableDictionary>(button->objectForKey("info"));
            if (!info) {
                info = NSMutableDictionary::dictionary();
                button->setObjectForKey(info, "info");
            }
            // The server's link when it is one that may open; else the store's, which the server may have
            // merged too.
            Ref<NSURL> link = KOutsideLinkURL(version ? version->objectForKey("clientUpdateURL") : nullptr, ctx->mainBundle());
            if (!link && config->hasObjectForKeyPath(kStoreURLKeyPath)) {
                link = KOutsideLinkURL(config->objectForKeyPath(kStoreURLKeyPath), ctx->mainBundle());
            }
            if (link) info->setObjectForKey(link, "URL");
        }
    } else if (status == KAFDeviceLoginApplicationVersionStatusTooHigh) {
        description = as<NSMutableDictionary>(copyDeepMutableValue(dictionaryAt(descriptions, "tooHigh")));
        auto message = description ? as<NSString>(description->objectForKey("message")) : nullptr;
        NSRange placeholder = message ? message->rangeOfString("%@") : NSRange{NSNotFound, 0};
        if (message && placeholder.location != NSUInteger(NSNotFound)) {
            // The server's text is never a format: its first "%@" is replaced, literally, by the phrase.
            Ref<NSDate> expected = KDictionaryValueConverter::convertValueToValueOfType<NSDate>(
                version ? version->objectForKey("expectedNewMaximumVersionDatetime") : nullptr, KDictionaryValueTypeNSDate);
            Ref<NSDate> now = NSDate::date();
            // A date still ahead makes the phrase of the wait ("3 days"). Without one (no date, or one that
            // has passed) the wait is over: the phrase is that of no distance ("less than a minute"), so the
            // message never reads "(null)" nor loses its phrase.
            Ref<NSDate> until = expected && expected->timeIntervalSinceDate(now) > 0 ? expected : now;
            Ref<NSString> phrase =
                KRelativeDateFormatter::formatter()->relativeDifferenceStringBetweenDateAndDate(now, until);
            description->setObjectForKey(messageWithPhrase(message, placeholder, phrase), "message");
        }
    } else {
        KLogicException::exceptionWithReason(
            NSString::stringWithFormat("Unexpected value for %@.applicationVersionStatus: %d, expected either %d or %d",
                                       getClass(), status, int(KAFDeviceLoginApplicationVersionStatusTooLow),
                                       int(KAFDeviceLoginApplicationVersionStatusTooHigh)),
            nullptr)
            .raise();
    }
    applicationVersionStatusAlertController_ = alertFromDescription(description, ctx);
    return applicationVersionStatusAlertController_;
}

bool KAFDeviceLogin::presentOverRootViewController(const Ref<KAlertController>& alert) {
    Ref<KAFContext> ctx = context();
    Ref<KAFView> view = ctx ? ctx->view() : nullptr;
    Ref<KAFViewUI> UI = view ? view->UI() : nullptr;
    Ref<UIViewController> root = UI ? UI->rootViewController() : nullptr;
    if (!alert || !root) {
        KAFLogMessage(this, ns("An alert of the check-in has no controller to be shown over"), NSArray::array(), ns(3));
        return false;
    }
    if (alert->isVisible()) return true;
    alert->setParentViewController(root);
    alert->present(true);
    return true;
}

void KAFDeviceLogin::alertControllerWillPresent(const Ref<KAlertController>&) {
    KAFLogMethodCall(this, "alertControllerWillPresent:");
}

void KAFDeviceLogin::alertControllerDidPresent(const Ref<KAlertController>&) {
    KAFLogMethodCall(this, "alertControllerDidPresent:");
}

void KAFDeviceLogin::alertControllerWillDismissWithAction(const Ref<KAlertController>&, const Ref<KAlertAction>&) {
    KAFLogMethodCall(this, "alertController:willDismissWithAction:");
}

void KAFDeviceLogin::alertControllerDidDismissWithAction(const Ref<KAlertController>& controller,
                                                         const Ref<KAlertAction>&) {
    KAFLogMethodCall(this, "alertController:didDismissWithAction:");
    // Whichever button dismissed it, the launch moves on.
    if (controller == applicationStatusAlertController_ && state_ == KAFDeviceLoginBegunState) {
        deviceLoginSucceeded();
    } else if (controller == requestFailedAlertController_ && state_ == KAFDeviceLoginFailedState) {
        post(KAFDeviceLoginDidEndNotification);
    }
}

bool KAFDeviceLogin::alertControllerCanHandleAction(const Ref<KAlertController>&, const Ref<KAlertAction>&) {
    KAFLogMethodCall(this, "alertController:canHandleAction:");
    return false;
}

void KAFDeviceLogin::alertControllerHandleAction(const Ref<KAlertController>&, const Ref<KAlertAction>&) {
    KAFLogMethodCall(this, "alertController:handleAction:");
}
