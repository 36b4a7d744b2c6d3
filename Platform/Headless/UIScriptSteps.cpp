// Playing one step of a script: an event of the application, a tap or hold on a target, a tap on an
// alert's button, a wait, or a wait for a screen.

#include "Platform/Headless/UIScript.h"

#include <cstdio>

#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/UIKit/UIAlertContentView.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

namespace {

// The polling interval of wait-for.
constexpr double kWaitForInterval = 0.05;

std::string formatPoint(CGPoint point) {
    char text[64];
    // %.17g writes every digit of each coordinate, so the point reaches sendEvent as it was, e.g.
    // "60,120".
    std::snprintf(text, sizeof text, "%.17g,%.17g", double(point.x), double(point.y));
    return text;
}

// Whether a view controller of the class is the top screen of the key window and on screen; `top` is the
// top one.
bool isOnTop(const std::string& className, Ref<UIViewController>& top) {
    // A missing key window gives no top controller, and so false.
    top = UIScriptTopViewController(UIApplication::sharedApplication()->keyWindow());
    return top && top->isViewVisible() && UIScriptIsKindOfClassNamed(*top, className);
}

}  // namespace

bool UIScriptRunner::run(const UIScriptStep& step, bool& pending, std::string& message) {
    Ref<UIApplication> application = UIApplication::sharedApplication();
    std::weak_ptr<UIScriptRunner> weak = weak_from_this();
    switch (step.kind) {
        case UIScriptStep::Kind::Event: {
            // Without a handler, terminate goes to the application like any other event.
            if (step.name == "terminate" && terminateHandler_) {
                terminateHandler_();
                return true;
            }
            std::string answer;
            // sendEvent's answer is the failure message when it refuses, and otherwise is logged
            // if it is not empty.
            if (!application->sendEvent(step.name, step.argument, &answer)) {
                message = answer;
                return false;
            }
            if (!answer.empty()) NSLog("%s: %s", step.name.c_str(), answer.c_str());
            return true;
        }
        case UIScriptStep::Kind::Hold:
        case UIScriptStep::Kind::Tap: {
            Ref<UIWindow> window = application->keyWindow();
            if (!window) {
                message = "there is no key window";
                return false;
            }
            CGPoint point{};
            if (!UIScriptTargetPoint(window, step.target, point, message)) return false;
            std::string where = formatPoint(point);
            // Both touches go to the same point; a tap sends its end at once, a hold after the
            // step's seconds.
            if (!application->sendEvent("touch-begin", where, &message)) return false;
            if (step.kind == UIScriptStep::Kind::Tap)
                return application->sendEvent("touch-end", where, &message);
            // The timer callback is a function pointer without captures, so the point it lifts at
            // is kept on the runner.
            holdEnd_ = where;
            pending = true;
            after(step.seconds, [](UIScriptRunner& runner) {
                std::string why;
                if (UIApplication::sharedApplication()->sendEvent("touch-end", runner.holdEnd_, &why)) {
                    runner.stepDone();
                } else {
                    runner.stepFailed(why);
                }
            });
            return true;
        }
        case UIScriptStep::Kind::TapAlert: {
            std::vector<Ref<UIWindow>> windows = application->windows();
            // The key window is searched first, then every window in the application's order.
            if (Ref<UIWindow> key = application->keyWindow()) windows.insert(windows.begin(), key);
            Ref<NSString> title = ns(step.text);
            for (const Ref<UIWindow>& window : windows) {
                std::vector<Ref<UIAlertContentView>> alerts = window->visibleAlerts();
                // Each window's alerts are tried from the last of visibleAlerts to the first; the
                // first button that takes the tap ends the step.
                for (auto alert = alerts.rbegin(); alert != alerts.rend(); ++alert) {
                    if ((*alert)->tapButtonWithTitle(title)) return true;
                }
            }
            message = "no alert on screen has a button \"" + step.text + "\"";
            return false;
        }
        case UIScriptStep::Kind::Wait:
            pending = true;
            after(step.seconds, [](UIScriptRunner& runner) { runner.stepDone(); });
            return true;
        case UIScriptStep::Kind::WaitFor: {
            Ref<UIViewController> top;
            // A screen already on top ends the step at once, with no timers.
            if (isOnTop(step.text, top)) return true;
            pending = true;
            // The poll checks every 0.05 seconds while the step's timeout runs in timer_;
            // whichever sees the end stops both in checkWaitFor.
            pollTimer_ =
                NSTimer::scheduledTimerWithTimeInterval(kWaitForInterval, true, [weak](const Ref<NSTimer>&) {
                    if (auto runner = weak.lock()) runner->checkWaitFor(false);
                });
            after(step.seconds, [](UIScriptRunner& runner) { runner.checkWaitFor(true); });
            return true;
        }
    }
    // Every kind returns inside the switch; this answers true for any other value.
    return true;
}

// The callback clears timer_ before calling `then`, so `then` may start a new timer.
void UIScriptRunner::after(double seconds, void (*then)(UIScriptRunner&)) {
    std::weak_ptr<UIScriptRunner> weak = weak_from_this();
    timer_ = NSTimer::scheduledTimerWithTimeInterval(seconds, false, [weak, then](const Ref<NSTimer>&) {
        auto runner = weak.lock();
        if (!runner) return;
        runner->timer_ = nullptr;
        then(*runner);
    });
}

void UIScriptRunner::checkWaitFor(bool timedOut) {
    const UIScriptStep& step = current_.step;
    Ref<UIViewController> top;
    bool arrived = isOnTop(step.text, top);
    // A poll before the screen is on top keeps waiting.
    if (!arrived && !timedOut) return;
    // Both timers stop, so neither fires again for a step that has ended.
    if (timer_) timer_->invalidate();
    if (pollTimer_) pollTimer_->invalidate();
    timer_ = nullptr;
    pollTimer_ = nullptr;
    if (arrived) {
        stepDone();
        return;
    }
    char seconds[32];
    // %g writes the timeout briefly, e.g. 10 as "10" and 2.5 as "2.5".
    std::snprintf(seconds, sizeof seconds, "%g", step.seconds);
    // The failure names the top controller's class, whether its view is on screen yet, or that
    // there is no screen.
    std::string now = top ? top->className()->utf8() + (top->isViewVisible() ? "" : " (not yet on screen)")
                          : std::string("no screen");
    stepFailed(std::string("no ") + step.text + " on top after " + seconds + " seconds; the top screen is " +
               now);
}

