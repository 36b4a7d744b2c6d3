// The push notifications manager's actions: what a notification's payload asks for (a URL, an alert with
// buttons that may open URLs or further alerts).
#include "Kestrel/AppFramework/PushNotificationsManager/KAFPushNotificationsManager.h"

#include <string>
#include <vector>

#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/AppFramework/View/KAFView.h"
#include "Kestrel/AppFramework/View/UI/KAFViewUI.h"
#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Kestrel/Categories/UIApplication+UIApplicationEnhancements.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Kestrel/View/AlertController/KAlertController.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSData.h"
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

// How deep a payload's alert may nest further alerts in its buttons.
constexpr int kMaximumAlertNesting = 8;

NSInteger integer(const Id& value) {
    if (auto number = as<NSNumber>(value)) return number->integerValue();
    if (auto text = as<NSString>(value)) return text->integerValue();
    return 0;
}

}  // namespace

// ---------------------------------------------------------------------------------------------------
// Actions.

bool KAFPushNotificationsManager::isPermittedPayloadURL(const Ref<NSURL>& url) const {
    Ref<NSString> scheme = url ? url->scheme() : nullptr;
    if (!scheme) return false;
    scheme = scheme->lowercaseString();
    if (scheme->isEqualToString("http") || scheme->isEqualToString("https")) return true;
    Ref<KAFContext> ctx = context();
    Ref<NSBundle> bundle = ctx ? ctx->mainBundle() : NSBundle::mainBundle();
    auto types = bundle ? as<NSArray>(bundle->objectForInfoDictionaryKey(ns("CFBundleURLTypes"))) : nullptr;
    for (NSUInteger i = 0; types && i < types->count(); ++i) {
        auto type = as<NSDictionary>(types->objectAtIndex(i));
        auto schemes = type ? as<NSArray>(type->objectForKey("CFBundleURLSchemes")) : nullptr;
        for (NSUInteger j = 0; schemes && j < schemes->count(); ++j) {
            auto own = as<NSString>(schemes->objectAtIndex(j));
            if (own && own->lowercaseString()->isEqualToString(scheme)) return true;
        }
    }
    return false;
}

void KAFPushNotificationsManager::takeActionForPushNotification(const Ref<NSDictionary>& payload) {
    KAFLogMethodCall(this, "takeActionForPushNotification:");
    Ref<KAFContext> ctx = context();
    if (!ctx || !payload) return;
    Id data = payload->objectForKey("d");
    switch (integer(payload->objectForKey("c"))) {
        case 3:
            quitApplication(ctx->sharedApplication(), true);
            break;
        case 2:
            showActionAlert(data);
            break;
        case 1: {
            auto text = as<NSString>(data);
            Ref<NSURL> url = text ? NSURL::URLWithString(text) : nullptr;
            if (url && isPermittedPayloadURL(url) && ctx->sharedApplication()->canOpenURL(url)) {
                openURLQuitApplication(ctx->sharedApplication(), url, true);
            } else {
                KAFLogMessage(this, NSString::stringWithFormat("The notification's URL is not opened: %@", data),
                              NSArray::array(), ns(4));
            }
            break;
        }
        default:
            break;
    }
}

namespace {
// A copy of an alert description from a payload in which no button raises and every URL that a button
// opens is one that payloads may open.
Id safeAlertDescription(const Id& description, const KAFPushNotificationsManager& manager, int depth) {
    auto dictionary = as<NSDictionary>(description);
    if (!dictionary || depth > kMaximumAlertNesting) return nullptr;
    auto safe = NSMutableDictionary::dictionaryWithDictionary(dictionary);
    auto buttons = as<NSArray>(dictionary->objectForKey("buttons"));
    if (!buttons) return safe;
    auto safeButtons = NSMutableArray::array();
    for (NSUInteger i = 0; i < buttons->count(); ++i) {
        auto button = as<NSDictionary>(buttons->objectAtIndex(i));
        if (!button) continue;
        auto safeButton = NSMutableDictionary::dictionaryWithDictionary(button);
        if (auto info = as<NSDictionary>(button->objectForKey("info"))) {
            auto safeInfo = NSMutableDictionary::dictionaryWithDictionary(info);
            safeInfo->removeObjectForKey(ns("failWithException"));
            if (Id link = info->objectForKey("URL")) {
                Ref<NSURL> url = KDictionaryValueConverter::convertValueToValueOfType<NSURL>(link, KDictionaryValueTypeNSURL);
                if (!url || !manager.isPermittedPayloadURL(url)) safeInfo->removeObjectForKey(ns("URL"));
            }
            for (const char* nested : {"alertController", "actionSheet", "alertView"}) {
                if (Id inner = info->objectForKey(nested)) {
                    Id safeInner = safeAlertDescription(inner, manager, depth + 1);
                    if (safeInner) {
                        safeInfo->setObjectForKey(safeInner, nested);
                    } else {
                        safeInfo->removeObjectForKey(ns(nested));
                    }
                }
            }
            safeButton->setObjectForKey(safeInfo, "info");
        }
        safeButtons->addObject(safeButton);
    }
    safe->setObjectForKey(safeButtons, "buttons");
    return safe;
}
}  // namespace

void KAFPushNotificationsManager::showActionAlert(const Id& data) {
    pushNotificationActionAlertController_ = nullptr;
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
        if (data) KAFLogMessage(this, NSString::stringWithFormat("The notification's alert is not read: %@", data), NSArray::array(), ns(4));
        return;
    }
    Ref<KAFContext> ctx = context();
    if (!ctx) return;
    Weak<KAFPushNotificationsManager> weak = weakSelf<KAFPushNotificationsManager>();
    // Read off the main thread, so that a slow server does not stop the interface; shown on the main thread.
    ctx->backgroundConcurrentDispatchQueue()->async([weak, url] {
        Ref<NSError> error;
        Ref<NSData> body = fetchURLSynchronously(url, &error);
        NSRunLoop::mainRunLoop()->performBlock([weak, body, error] {
            auto me = weak.lock();
            if (!me) return;
            Id parsed = body ? NSJSONSerialization::JSONObjectWithData(body, NSJSONReadingOptions(0), nullptr) : nullptr;
            if (!as<NSDictionary>(parsed)) {
                KAFLogMessage(me.get(), NSString::stringWithFormat("The notification's alert cannot be read: %@", error),
                              NSArray::array(), ns(4));
                return;
            }
            me->presentActionAlertDescription(copyDeepMutableValue(parsed));
        });
    });
}

void KAFPushNotificationsManager::presentActionAlertDescription(const Id& description) {
    Id safe = safeAlertDescription(description, *this, 0);
    Ref<KAlertController> alert =
        safe ? KDictionaryValueConverter::convertValueToValueOfType<KAlertController>(safe, KDictionaryValueTypeKAlertController)
             : nullptr;
    if (!alert) {
        KAFLogMessage(this, ns("The notification's alert description makes no alert"), NSArray::array(), ns(4));
        return;
    }
    pushNotificationActionAlertController_ = alert;
    presentAlert(alert);
}

void KAFPushNotificationsManager::presentAlert(const Ref<KAlertController>& alert) {
    Ref<KAFContext> ctx = context();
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
