// Touches of the headless driver: a finger put down, moved, lifted or cancelled at a point or on a target
// of the script language.

#include "Platform/UIKit/UIApplication.h"

#include <string>

#include "Platform/Headless/UIScript.h"
#include "Platform/UIKit/UIEvent.h"
#include "Platform/UIKit/UIWindow.h"

bool UIApplication::sendTouchEvent(const std::string& name, const std::string& argument, std::string* message) {
    auto fail = [&](const std::string& text) {
        if (message) *message = text;
        return false;
    };
    UIScriptTarget target;
    std::string why;
    if (name != "touch-cancel" && !UIScriptParseTarget(argument, target, why)) return fail(why);
    // A view is looked for at the moment of the event, in the window of the finger.
    CGPoint point{};
    if (name == "touch-begin") {
        if (eventTouch_) return fail("a finger is down already");
        auto window = keyWindow();
        if (!window) return fail("there is no key window");
        if (!UIScriptTargetPoint(window, target, point, why)) return fail(why);
        eventTouch_ = window->beginTouch(point);
        if (!eventTouch_) return fail("the application ignores touches");
        return true;
    }
    if (!eventTouch_) return fail("no finger is down");
    auto window = eventTouch_->window();
    if (!window) {
        eventTouch_ = nullptr;
        return fail("the finger's window is gone");
    }
    if (name != "touch-cancel" && !UIScriptTargetPoint(window, target, point, why)) return fail(why);
    if (name == "touch-move") {
        window->moveTouch(eventTouch_, point);
        return true;
    }
    Ref<UITouch> touch = std::move(eventTouch_);
    if (name == "touch-end") {
        window->endTouch(touch, point);
    } else {
        window->cancelTouch(touch);
    }
    return true;
}
