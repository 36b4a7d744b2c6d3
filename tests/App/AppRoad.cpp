// The road through the three screens, step by step as a person takes it.
#include "tests/App/AppRoad.h"

#include <string>

#include "App/View/AppViewUIMainNavigationController.h"
#include "App/View/AppViewUIResultViewController.h"
#include "App/View/AppViewUIVexloViewController.h"
#include "App/View/AppViewUIVoiceRecordViewController.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIAlertContentView.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIEvent.h"
#include "Platform/UIKit/UIWindow.h"

namespace AppRoad {

Ref<AppViewUIMainNavigationController> navigation(const Ref<UIWindow>& window) {
    return as<AppViewUIMainNavigationController>(window->rootViewController());
}

// The toolbar's item of that title; nil when the toolbar shows none.
Ref<UIBarButtonItem> toolbarItem(const Ref<UIWindow>& window, const char* title) {
    Ref<NSArray> items = navigation(window)->toolbar()->items();
    for (NSUInteger i = 0; items && i < items->count(); ++i) {
        auto item = as<UIBarButtonItem>(items->objectAtIndex(i));
        if (item && item->title() && item->title()->isEqualToString(title)) return item;
    }
    return nullptr;
}

// The road from the scan screen and back to it; the step that failed, or "" when it ran through.
std::string run(const Ref<UIWindow>& window) {
    Ref<AppViewUIMainNavigationController> nav = navigation(window);
    if (!nav) return "the main interface";
    auto scan = as<AppViewUIVexloViewController>(nav->topViewController());
    if (!scan) return "the scan screen";
    // The main interface's appearance animation may still hold the touches back.
    if (!driveUntil([] { return !UIApplication::sharedApplication()->isIgnoringInteractionEvents(); })) {
        return "the touches";
    }
    const Ref<UIButton>& button = scan->fingerButton();
    CGRect frame = button->convertRectToView(button->bounds(), window);
    Ref<UITouch> touch = window->beginTouch(CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)));
    if (!touch) return "the touch";
    if (!driveUntil([&] { return nav->topViewController() != scan; })) return "the sweep";
    window->endTouch(touch, touch->locationInView(window));
    if (auto voice = as<AppViewUIVoiceRecordViewController>(nav->topViewController())) {
        // Without a recorder the screen goes on to the result by itself.
        if (!driveUntil([&] { return toolbarItem(window, "Next") || nav->topViewController() != voice; })) {
            return "the recording";
        }
        if (Ref<UIBarButtonItem> next = toolbarItem(window, "Next")) next->performAction();
    }
    if (!driveUntil([&] {
            return as<AppViewUIResultViewController>(nav->topViewController()) &&
                   toolbarItem(window, "Try again");
        })) {
        return "the mood";
    }
    toolbarItem(window, "Try again")->performAction();
    // The after-result advert of the release plan is an alert: closed as a person closes it.
    auto back = [&] { return nav->topViewController() == scan && nav->viewControllers()->count() == 1; };
    auto alertShown = [&] { return !window->visibleAlerts().empty(); };
    if (!driveUntil([&] { return back() || alertShown(); })) return "the way back";
    if (!back()) {
        if (!window->visibleAlerts().back()->tapButtonWithTitle(ns("Close"))) return "the after-result advert";
        if (!driveUntil(back)) return "the way back";
    }
    return "";
}

std::string checkInMerging(const std::string& config) {
    return R"({"application": {"version": {"minimum": "1.0", "maximum": "99.0"}, "config": )" + config + "}}";
}

}  // namespace AppRoad
