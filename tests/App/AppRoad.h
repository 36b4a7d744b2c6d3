#pragma once
// The application's main road, driven from C++ as a person drives it, for the tests and the benchmark:
// the program's delegate launched as UIApplicationMain launches it, then the finger held on the scan
// screen's button until the sweep ends, the voice recorded until "Next" shows, the mood read until
// "Try again" shows, and back to the scan screen.
//
// Time runs on the virtual clock, in steps of a 60 Hz frame, except while HTTP requests are in flight:
// then the loop waits in real time for their sockets (the stand-in server answers on 127.0.0.1), so
// the road goes at the speed of the program and the server rather than of its animations.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "App/Delegate/AppDelegate_iPhone.h"
#include "App/View/AppViewUIMainNavigationController.h"
#include "App/View/AppViewUIResultViewController.h"
#include "App/View/AppViewUIVexloViewController.h"
#include "App/View/AppViewUIVoiceRecordViewController.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/View/UI/KAFViewUI.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Network/HTTPTransferEngine.h"
#include "Platform/System/PlatformClock.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIAlertContentView.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIEvent.h"
#include "Platform/UIKit/UIWindow.h"
#include "support/AppServer.h"

namespace AppRoad {

// App/Resources of this source tree: the package.
// A program built outside the tests names it with KESTREL_APP_RESOURCES (its __FILE__ may be relative).
inline const std::string& resources() {
#ifdef KESTREL_APP_RESOURCES
    static const std::string folder = KESTREL_APP_RESOURCES;
#else
    static const std::string folder =
        (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "App" / "Resources")
            .string();
#endif
    return folder;
}

// Gives the server the release answers (App/Resources/server).
inline void serveReleaseAnswers(const AppServer& server) {
    std::filesystem::path answers = std::filesystem::path(resources()) / "server";
    for (const auto& entry : std::filesystem::recursive_directory_iterator(answers)) {
        if (!entry.is_regular_file()) continue;
        std::ifstream file(entry.path(), std::ios::binary);
        std::ostringstream contents;
        contents << file.rdbuf();
        server.writeFile(std::filesystem::relative(entry.path(), answers).string(), contents.str());
    }
}

// Runs the program until the condition holds: false after a minute of virtual time or 20 s of real
// time without it.
inline bool driveUntil(const std::function<bool()>& condition) {
    const Ref<NSRunLoop>& loop = NSRunLoop::mainRunLoop();
    double virtualStart = PlatformClock::monotonicNow();
    auto realDeadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (;;) {
        loop->runUntilIdle();
        if (condition()) return true;
        if (std::chrono::steady_clock::now() > realDeadline) return false;
        if (HTTPTransferEngine::main().count() > 0) {
            HTTPTransferEngine::main().waitForActivity(0.05);
            continue;
        }
        if (PlatformClock::monotonicNow() - virtualStart > 60) return false;
        loop->advanceBy(1.0 / 60);
    }
}

// Launches the phone's delegate and runs until the main interface has shown; its window, nil when it
// did not show.
inline Ref<UIWindow> launch() {
    Ref<UIApplication> application = UIApplication::sharedApplication();
    application->setOwnedDelegate(
        std::dynamic_pointer_cast<UIApplicationDelegate>(AppDelegate_iPhone::classObject()->alloc()));
    application->launchWithOptions(nullptr);
    const Ref<KAFContext>& context = KAFContext::existingSharedContext();
    if (!context) return nullptr;
    bool shown = false;
    Id token = context->notificationCenter()->addObserverForName(
        KAFViewUIMainDidShowNotification, nullptr, [&](const Ref<NSNotification>&) { shown = true; });
    bool ok = driveUntil([&] { return shown; });
    context->notificationCenter()->removeObserver(token);
    return ok ? application->keyWindow() : nullptr;
}

inline Ref<AppViewUIMainNavigationController> navigation(const Ref<UIWindow>& window) {
    return as<AppViewUIMainNavigationController>(window->rootViewController());
}

// The toolbar's item of that title; nil when the toolbar shows none.
inline Ref<UIBarButtonItem> toolbarItem(const Ref<UIWindow>& window, const char* title) {
    Ref<NSArray> items = navigation(window)->toolbar()->items();
    for (NSUInteger i = 0; items && i < items->count(); ++i) {
        auto item = as<UIBarButtonItem>(items->objectAtIndex(i));
        if (item && item->title() && item->title()->isEqualToString(title)) return item;
    }
    return nullptr;
}

// The road from the scan screen and back to it; the step that failed, or "" when it ran through.
inline std::string run(const Ref<UIWindow>& window) {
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
    if (as<AppViewUIVoiceRecordViewController>(nav->topViewController())) {
        if (!driveUntil([&] { return toolbarItem(window, "Next") != nullptr; })) return "the recording";
        toolbarItem(window, "Next")->performAction();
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

}  // namespace AppRoad
