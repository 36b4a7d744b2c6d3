/*
 * Builds alert controllers from dictionary descriptions and runs their buttons' actions when
 * tapped. convertValue makes the alert and one action per dictionary button. Each action's handler
 * calls the static performButtonAction with the action name and the button description. That
 * method reads the button's "info" only at tap time. For the show actions it hands a nested
 * description to presentAlertDescription, which converts it through the alert controller value
 * type and presents the result. descriptionWithStyle forces the style for the action sheet and
 * alert view actions.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryKAlertControllerValueConverter.h"

#include "Kestrel/Categories/UIApplication+UIApplicationEnhancements.h"
#include "Kestrel/Misc/KException.h"
#include "Kestrel/View/AlertController/KAlertAction.h"
#include "Kestrel/View/AlertController/KAlertController.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

K_DEFINE_CLASS(KDictionaryKAlertControllerValueConverter)

namespace {
// The entry of the button's "info"; nil when either is missing.
Id infoEntry(const Ref<NSDictionary>& button, const char* key) {
    auto info = as<NSDictionary>(button->objectForKey("info"));
    // A missing "info", or one that is not a dictionary, gives nil for every key.
    return info ? info->objectForKey(key) : nullptr;
}

// The description with its "preferredStyle" replaced; nil when it is not a dictionary.
Id descriptionWithStyle(const Id& description, int32_t style) {
    auto dictionary = as<NSDictionary>(description);
    if (!dictionary) return nullptr;
    // The description is copied so that the caller's dictionary keeps its own style. Only the copy
    // is changed.
    auto copy = as<NSMutableDictionary>(dictionary->mutableCopy());
    // For example, {"preferredStyle": 1} named under "actionSheet" is shown with
    // KAlertControllerStyleActionSheet all the same.
    copy->setObjectForKey(ns(style), "preferredStyle");
    return copy;
}
}  // namespace

void KDictionaryKAlertControllerValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<KAlertController>()) return setConvertedValue(value);
    auto description = as<NSDictionary>(value);
    if (!description) return;

    // A title or message that is not a string is passed as nil.
    Ref<KAlertController> alert = KAlertController::alertControllerWithTitle(
        as<NSString>(description->objectForKey("title")), as<NSString>(description->objectForKey("message")),
        intValueOf(description->objectForKey("preferredStyle")));
    auto buttons = as<NSArray>(description->objectForKey("buttons"));
    // Without a "buttons" array the alert is still given, with no actions.
    if (!buttons) return setConvertedValue(alert);
    for (const Id& element : *buttons) {
        auto button = as<NSDictionary>(element);
        if (!button) continue;
        auto actionName = as<NSString>(button->objectForKey("action"));
        Id styleEntry = button->objectForKey("style");
        int32_t style = intValueOf(styleEntry);
        // For example, {"action": "none"} becomes a cancel button, while {"action": "none",
        // "style": 0} stays a default one because the key is present.
        if (!styleEntry && actionName && actionName->isEqualToString("none")) style = KAlertActionStyleCancel;
        // The handler keeps the button description only: neither the alert, nor its actions, nor this
        // converter (which holds the alert) are kept alive by it.
        auto handler = [actionName, button](const Ref<KAlertAction>&) { performButtonAction(actionName, button); };
        Ref<KAlertAction> action =
            KAlertAction::actionWithTitle(as<NSString>(button->objectForKey("title")), style, handler);
        // A "userInfo" that is not a dictionary sets nil.
        action->setUserInfo(as<NSDictionary>(button->objectForKey("userInfo")));
        alert->addAction(action);
    }
    setConvertedValue(alert);
}

void KDictionaryKAlertControllerValueConverter::performButtonAction(const Ref<NSString>& action,
                                                                   const Ref<NSDictionary>& button) {
    // A button with no action name, or a non-string one, does nothing.
    if (!action) return;
    if (action->isEqualToString("openURL")) {
        auto url = convertValueToValueOfType<NSURL>(infoEntry(button, "URL"), KDictionaryValueTypeNSURL);
        Ref<UIApplication> application = UIApplication::sharedApplication();
        // A URL that fails to convert falls to the else branch, just as one the application cannot
        // open does.
        if (url && application->canOpenURL(url)) {
            openURLQuitApplication(application, url, boolValueOf(infoEntry(button, "quitApplication")));
        } else if (boolValueOf(infoEntry(button, "failWithException"))) {
            // The converter that made the alert is gone by now: its class names the target.
            KInvalidArgumentException::exceptionWithArgumentName(
                NSString::stringWithFormat("buttonDetails.%@.%@", ns("info"), ns("URL"))->utf8(), url,
                classObject().get(), "convertValue", nullptr)
                .raise();
        }
    } else if (action->isEqualToString("quitApplication")) {
        Id animated = infoEntry(button, "animated");
        // For example, a missing "animated" quits animated, while "animated": false quits at once.
        quitApplication(UIApplication::sharedApplication(), !animated || boolValueOf(animated));
    } else if (action->isEqualToString("showAlertController")) {
        presentAlertDescription(infoEntry(button, "alertController"));
    } else if (action->isEqualToString("showActionSheet")) {
        presentAlertDescription(descriptionWithStyle(infoEntry(button, "actionSheet"), KAlertControllerStyleActionSheet));
    } else if (action->isEqualToString("showAlertView")) {
        presentAlertDescription(descriptionWithStyle(infoEntry(button, "alertView"), KAlertControllerStyleAlert));
    }
    // "none", and actions this converter does not know, do nothing.
}

void KDictionaryKAlertControllerValueConverter::presentAlertDescription(const Id& description) {
    // The nested description goes through the alert controller value type, so its own buttons may
    // again show further alerts.
    auto alert = convertValueToValueOfType<KAlertController>(description, KDictionaryValueTypeKAlertController);
    if (!alert) return;
    // An alert needs a controller to be presented from: without a root view controller nothing is shown.
    Ref<UIWindow> window = UIApplication::sharedApplication()->keyWindow();
    Ref<UIViewController> root = window ? window->rootViewController() : nullptr;
    if (!root) return;
    // The root view controller is set as parent before present is called.
    alert->setParentViewController(root);
    alert->present(true);
}
