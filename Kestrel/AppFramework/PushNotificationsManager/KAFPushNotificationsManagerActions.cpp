// The push notifications manager's actions: what a notification's payload asks for (a URL, an alert with
// buttons that may open URLs or further alerts).
#include "Kestrel/AppFramework/PushNotificationsManager/KAFPushNotificationsManager.h"

#include <string>
#include <vector>

#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/AppFramework/View/KAFView.h"
#include "Kestrel/AppFramework/View/UI/KAFViewUI.h"
#include "Kestrel/Categories/UIApplication+UIApplicationEnhancements.h"
#include "Kestrel/Dictionary/KOutsideDescription.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Kestrel/View/AlertController/KAlertController.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/URLFetch.h"
#include "Platform/UIKit/UIViewController.h"
namespace {

// Reads the action code from a number or from text, so "2" and 2 both give 2; nil or any other
// type gives 0.
NSInteger integer(const Id& value) {
    if (auto number = as<NSNumber>(value)) return number->integerValue();
    if (auto text = as<NSString>(value)) return text->integerValue();
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Actions.

void KAFPushNotificationsManager::takeActionForPushNotification(const Ref<NSDictionary>& payload) {
    KAFLogMethodCall(this, "takeActionForPushNotification:");
    Ref<KAFContext> ctx = context();
    if (!ctx || !payload) return;
    Id data = payload->objectForKey("d");
    // Codes other than 1, 2 and 3, including the 0 of a missing or unreadable "c", fall to default
    // and do nothing.
    switch (integer(payload->objectForKey("c"))) {
        case 3:
            quitApplication(ctx->sharedApplication(), true);
            break;
        case 2:
            showActionAlert(data);
            break;
        case 1: {
            // A link of the payload leaves the application only when outside input may open it.
            Ref<NSURL> url = as<NSString>(data) ? KOutsideLinkURL(data, ctx->mainBundle()) : nullptr;
            // The application must also report it can open the URL; otherwise the refusal is
            // logged and the application keeps running.
            if (url && ctx->sharedApplication()->canOpenURL(url)) {
                openURLQuitApplication(ctx->sharedApplication(), url, true);
            } else {
                KAFLogMessage(this, NSString::stringWithFormat("The notification's URL is not opened: %@", NSLogDescription(data)),
                              NSArray::array(), ns(4));
            }
            break;
        }
        default:
            break;
    }
}

void KAFPushNotificationsManager::showActionAlert(const Id& data) {
    // The previous action alert is dropped first, so a description that is refused or fails to
    // load leaves no action alert held.
    pushNotificationActionAlertController_ = nullptr;
    // The dictionary form uses short keys that are renamed to the description's: for
    // {"t":"Hi","b":[{"t":"OK","a":1},5]} the result is
    // {"title":"Hi","buttons":[{"title":"OK","action":1}]}, the non-dictionary button being
    // skipped and absent keys left out.
    if (auto short_ = as<NSDictionary>(data)) {
        auto description = NSMutableDictionary::dictionary();
        if (Id title = short_->objectForKey("t")) description->setObjectForKey(title, "title");
        if (Id message = short_->objectForKey("m")) description->setObjectForKey(message, "message");
        if (auto buttons = as<NSArray>(short_->objectForKey("b"))) {
            auto described = NSMutableArray::array();
            for (NSUInteger i = 0; i < buttons->count(); ++i) {
                auto button = as<NSDictionary>(buttons->objectAtIndex(i));
                if (!button) continue;
                auto entry = NSMutableDictionary::dictionary();
                if (Id title = button->objectForKey("t")) entry->setObjectForKey(title, "title");
                if (Id action = button->objectForKey("a")) entry->setObjectForKey(action, "action");
                if (Id info = button->objectForKey("i")) entry->setObjectForKey(info, "info");
                described->addObject(entry);
            }
            description->setObjectForKey(described, "buttons");
        }
        return presentActionAlertDescription(description);
    }
    auto text = as<NSString>(data);
    Ref<NSURL> url = text ? NSURL::URLWithString(text) : nullptr;
    Ref<NSString> scheme = url && url->scheme() ? url->scheme()->lowercaseString() : nullptr;
    // Only the web is read for an alert: never a file of the device.
    if (!scheme || !(scheme->isEqualToString("http") || scheme->isEqualToString("https"))) {
        // A missing "d" is refused without a log line.
        if (data) KAFLogMessage(this, NSString::stringWithFormat("The notification's alert is not read: %@", NSLogDescription(data)), NSArray::array(), ns(4));
        return;
    }
    Ref<KAFContext> ctx = context();
    if (!ctx) return;
    // The block holds the manager only weakly, so a manager destroyed during the fetch is not kept
    // alive and its result is dropped.
    Weak<KAFPushNotificationsManager> weak = weakSelf<KAFPushNotificationsManager>();
    // Read off the main thread, so that a slow server does not stop the interface; shown on the main thread.
    ctx->backgroundConcurrentDispatchQueue()->async([weak, url] {
        Ref<NSError> error;
        // The fetch blocks its background thread until the body or an error arrives.
        Ref<NSData> body = fetchURLSynchronously(url, &error);
        NSRunLoop::mainRunLoop()->performBlock([weak, body, error] {
            auto me = weak.lock();
            if (!me) return;
            // Parsing happens back on the main thread; a failed fetch, text that is not JSON or
            // JSON whose top level is not a dictionary all end in the log line, whose error is nil
            // when only parsing failed.
            Id parsed = body ? NSJSONSerialization::JSONObjectWithData(body, NSJSONReadingOptions(0), nullptr) : nullptr;
            if (!as<NSDictionary>(parsed)) {
                KAFLogMessage(me.get(), NSString::stringWithFormat("The notification's alert cannot be read: %@", error),
                              NSArray::array(), ns(4));
                return;
            }
            me->presentActionAlertDescription(parsed);
        });
    });
}

void KAFPushNotificationsManager::presentActionAlertDescription(const Id& description) {
    // The payload is the one boundary where its alert description enters: only its cleaned copy is used.
    Ref<KAFContext> ctx = context();
    // Every description, from either form, passes through this cleaning against the main bundle;
    // without a context the bundle passed is nil.
    Ref<NSDictionary> safe = KCleanedOutsideAlertDescription(description, ctx ? ctx->mainBundle() : nullptr);
    Ref<KAlertController> alert =
        safe ? KDictionaryValueConverter::convertValueToValueOfType<KAlertController>(safe, KDictionaryValueTypeKAlertController)
             : nullptr;
    if (!alert) {
        KAFLogMessage(this, ns("The notification's alert description makes no alert"), NSArray::array(), ns(4));
        return;
    }
    // The alert is kept before presenting, so pushNotificationActionAlertController returns it
    // from then on, until the next showActionAlert.
    pushNotificationActionAlertController_ = alert;
    presentAlert(alert);
}

void KAFPushNotificationsManager::presentAlert(const Ref<KAlertController>& alert) {
    Ref<KAFContext> ctx = context();
    // Each link of the chain from context to view, its UI and the root view controller may be
    // missing; any gap leaves the alert unshown with a log line.
    Ref<KAFView> view = ctx ? ctx->view() : nullptr;
    Ref<KAFViewUI> UI = view ? view->UI() : nullptr;
    Ref<UIViewController> root = UI ? UI->rootViewController() : nullptr;
    if (!root) {
        KAFLogMessage(this, ns("A notification's alert has no controller to be shown over"), NSArray::array(), ns(3));
        return;
    }
    alert->setParentViewController(root);
    alert->present(true);
}
