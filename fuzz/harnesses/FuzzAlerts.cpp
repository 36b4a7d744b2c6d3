/*
 * Checks alert descriptions from outside and drives alerts once they are made.
 * fuzzIsCleanAlertDescription walks a description twice: holdsFailure searches every nested array
 * and dictionary for a failWithException key, and linksMayOpen follows each button's info URL and
 * the nested alert descriptions under alertController, actionSheet and alertView.
 * fuzzTapEveryButton draws the alert view at screen size, then runs the handler of each
 * KAlertAction that has one while the exit hook does nothing. It then cancels the main run loop's
 * pending performs against the application before clearing the hook.
 */
#include "fuzz/harnesses/FuzzAlerts.h"

#include "Kestrel/Dictionary/KOutsideDescription.h"
#include "Kestrel/View/AlertController/KAlertAction.h"
#include "Kestrel/View/AlertController/KAlertController.h"
#include "Platform/Foundation/Foundation.h"
#include "Platform/UIKit/UIAlertView.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIWindow.h"

namespace {

// The recursion reaches any depth, but only dictionary keys are compared, so failWithException
// appearing as a value does not count.
bool holdsFailure(const Id& value) {
    if (auto array = as<NSArray>(value)) {
        for (const Id& element : *array) {
            if (holdsFailure(element)) return true;
        }
    } else if (auto dictionary = as<NSDictionary>(value)) {
        for (const auto& [key, entry] : *dictionary) {
            if (key->isEqual(ns("failWithException")) || holdsFailure(entry)) return true;
        }
    }
    return false;
}

bool linksMayOpen(const Id& description, const Ref<NSBundle>& bundle) {
    auto alert = as<NSDictionary>(description);
    auto buttons = alert ? as<NSArray>(alert->objectForKey("buttons")) : nullptr;
    // A description that is not a dictionary, or has no buttons array, has no links and passes.
    if (!buttons) return true;
    for (const Id& element : *buttons) {
        auto button = as<NSDictionary>(element);
        auto info = button ? as<NSDictionary>(button->objectForKey("info")) : nullptr;
        if (!info) continue;
        if (Id link = info->objectForKey("URL"); link && !KOutsideInputMayOpenURL(as<NSURL>(link), bundle))
            return false;
        for (const char* key : {"alertController", "actionSheet", "alertView"}) {
            if (!linksMayOpen(info->objectForKey(key), bundle)) return false;
        }
    }
    return true;
}

}  // namespace

bool fuzzIsCleanAlertDescription(const Id& description, const Ref<NSBundle>& bundle) {
    return !holdsFailure(description) && linksMayOpen(description, bundle);
}

void fuzzTapEveryButton(const Ref<KAlertController>& alert) {
    Ref<NSArray> actions = alert ? alert->actions() : nullptr;
    if (!actions) return;
    // Drawn first, as the screen would show it: its texts are laid out in the box.
    Ref<UIAlertView> view = alert->alertView();
    view->setFrame(UIScreen::mainScreen()->bounds());
    UIViewRenderImage(view, 1);
    Ref<UIApplication> application = UIApplication::sharedApplication();
    application->setExitHook([](int) {});
    for (const Id& element : *actions) {
        auto action = as<KAlertAction>(element);
        if (action && action->handler()) action->handler()(action);
    }
    // Quits that wait on the run loop never run here.
    NSRunLoop::mainRunLoop()->cancelPreviousPerformRequests(application.get());
    application->setExitHook({});
}
