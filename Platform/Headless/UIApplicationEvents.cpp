// The events of the headless driver: their table and help, and the application's own events (its
// states, URLs, the status bar, notifications, protected data, termination). The device's events are
// in UIApplicationDeviceEvents.cpp, touches in UIApplicationTouchEvents.cpp.

#include "Platform/UIKit/UIApplication.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Headless/UIApplicationEventsPrivate.h"

namespace {

// A row of the event table: argument is the placeholder shown in help, and whether it is null
// decides whether sendEvent demands a non-empty argument.
struct EventName {
    const char* name;
    const char* argument;  // null when the event takes none
    const char* help;
};

// The help lists the events in this order, and knowsEvent and sendEvent find a name only here. A
// new event therefore needs a row here as well as a branch in sendEvent or in the device or touch
// handlers.
const EventName kEvents[] = {
    {"become-active", nullptr, "the application becomes active"},
    {"resign-active", nullptr, "the application resigns being active"},
    {"background", nullptr, "the application enters the background"},
    {"foreground", nullptr, "the application returns to the foreground"},
    {"memory-warning", nullptr, "the system warns of low memory"},
    {"significant-time-change", nullptr, "the day changed, or the time zone"},
    {"open-url", "URL", "another application asks this one to open the URL"},
    {"status-bar-orientation", "1-4", "the status bar turns (1 portrait, 2 upside down, 3 and 4 landscape)"},
    {"status-bar-frame", "{{x, y}, {w, h}}", "the status bar changes its frame"},
    {"device-token", "HEX", "the registration for remote notifications gives the device token"},
    {"device-token-error", "TEXT", "the registration for remote notifications fails"},
    {"remote-notification", "JSON", "a remote notification arrives with the JSON payload"},
    {"local-notification", "TEXT", "a local notification fires"},
    {"protected-data-unavailable", nullptr, "the device locks its protected data"},
    {"protected-data-available", nullptr, "the device unlocks its protected data"},
    {"touch-begin", "X,Y|TARGET", "a finger touches the key window at the point (points) or the target"},
    {"touch-move", "X,Y|TARGET", "the finger moves to the point or the target"},
    {"touch-end", "X,Y|TARGET", "the finger lifts at the point or the target"},
    {"touch-cancel", nullptr, "the system cancels the finger's touch"},
    {"terminate", nullptr, "the application terminates"},
    {"render", "FILE", "draws the key window as it is on screen into a PNG file"},
    {"passcode", "DIGITS", "taps the passcode pad's key of each digit, in order"},
    {"keyboard", "show|hide", "the software keyboard shows or hides"},
    {"push", "JSON|FILE", "a remote notification arrives with the payload: JSON text or a file holding it"},
    {"location", "LAT,LON[,ACCURACY]", "the device reports a location fix (degrees; metres), its location services on"},
};

bool parseRect(const std::string& text, CGRect& rect) {
    double x, y, w, h;
    // A space in the format matches any run of blanks, including none, so "{{0,20},{320,44}}" and
    // "{{0, 20}, {320, 44}}" both read. Text after the last brace is not looked at.
    if (std::sscanf(text.c_str(), " {{%lf , %lf} , {%lf , %lf}}", &x, &y, &w, &h) != 4) return false;
    rect = CGRectMake(static_cast<CGFloat>(x), static_cast<CGFloat>(y), static_cast<CGFloat>(w),
                      static_cast<CGFloat>(h));
    return true;
}

Ref<NSData> parseHex(const std::string& text) {
    // Two digits make one byte, so an empty or odd-length text is refused at once.
    if (text.empty() || text.size() % 2) return nullptr;
    std::vector<uint8_t> bytes;
    for (size_t i = 0; i < text.size(); i += 2) {
        char pair[3] = {text[i], text[i + 1], 0};
        char* end = nullptr;
        // Each pair goes through strtol on its own: "0aFF" gives the bytes 0x0a and 0xff, while in
        // "0g" strtol stops at g and the whole text is refused.
        long value = std::strtol(pair, &end, 16);
        if (*end) return nullptr;
        bytes.push_back(static_cast<uint8_t>(value));
    }
    return NSData::dataWithVector(std::move(bytes));
}

}  // namespace

std::string UIApplication::eventHelp() {
    std::string help;
    for (const EventName& event : kEvents) {
        std::string name = event.name;
        if (event.argument) name += std::string("=") + event.argument;
        // Names are padded to 34 characters so the help texts line up two spaces further on.
        // terminate gets 25 spaces, status-bar-frame={{x, y}, {w, h}}, at 33 characters, gets one,
        // and a name of 34 or more gets a single space.
        help += "  " + name + std::string(name.size() < 34 ? 34 - name.size() : 1, ' ') + event.help + "\n";
    }
    return help;
}

bool UIApplication::knowsEvent(const std::string& name, bool* takesArgument) {
    for (const EventName& event : kEvents) {
        if (name != event.name) continue;
        // takesArgument may be null when the caller only asks whether the event is known.
        if (takesArgument) *takesArgument = event.argument != nullptr;
        return true;
    }
    return false;
}

bool UIApplication::sendEvent(const std::string& name, const std::string& argument, std::string* message) {
    auto fail = [&](const std::string& text) {
        if (message) *message = text;
        return false;
    };
    const EventName* known = nullptr;
    for (const EventName& event : kEvents) {
        // Each name is in the table once, so this is its only row.
        if (name == event.name) known = &event;
    }
    if (!known) return fail("unknown event \"" + name + "\"");
    // The argument is demanded before any branch runs, so every row that names an argument reaches
    // its handler with a non-empty one. An argument given to an event that takes none is not
    // looked at.
    if (known->argument && argument.empty()) return fail("the event " + name + " needs " + known->argument);

    if (name == "become-active") {
        becomeActive();
    } else if (name == "resign-active") {
        resignActive();
    } else if (name == "background") {
        enterBackground();
    } else if (name == "foreground") {
        enterForeground();
    } else if (name == "memory-warning") {
        receiveMemoryWarning();
    } else if (name == "significant-time-change") {
        significantTimeChange();
    } else if (name == "open-url") {
        Ref<NSURL> url = NSURL::URLWithString(ns(argument));
        if (!url) return fail("not a URL: " + argument);
        bool handled = handleOpenURL(url, nullptr, nullptr);
        // Whether the application handled the URL goes out through message, as the event itself
        // succeeds either way.
        if (message) *message = handled ? "handled" : "not handled";
    } else if (name == "status-bar-orientation") {
        // atoi reads the leading digits and gives 0 for text that starts with none, which the
        // range refuses; 1 to 4 are cast straight to the orientation.
        int value = std::atoi(argument.c_str());
        if (value < 1 || value > 4) return fail("the orientation is 1 to 4");
        changeStatusBarOrientation(static_cast<UIInterfaceOrientation>(value), 0.3);
    } else if (name == "status-bar-frame") {
        CGRect frame;
        if (!parseRect(argument, frame)) return fail("not a rectangle: " + argument);
        changeStatusBarFrame(frame);
    } else if (name == "device-token") {
        Ref<NSData> token = parseHex(argument);
        if (!token) return fail("not hexadecimal bytes: " + argument);
        deliverDeviceToken(token);
    } else if (name == "device-token-error") {
        failToRegisterForRemoteNotifications(NSError::errorWithDomain(
            NSCocoaErrorDomain, 3010, NSError::userInfoWithDescription(ns(argument))));
    } else if (name == "remote-notification") {
        Ref<NSError> error;
        // A valid JSON value that is not an object becomes null through as<NSDictionary> and is
        // refused just as bad JSON is.
        auto payload = as<NSDictionary>(NSJSONSerialization::JSONObjectWithData(
            NSData::dataWithBytes(argument.data(), argument.size()), NSJSONReadingOptions(0), &error));
        if (!payload) return fail("the payload is not a JSON object");
        deliverRemoteNotification(payload);
    } else if (name == "push") {
        std::string why;
        // Unlike remote-notification, push takes JSON text or a file holding it, read by the same
        // function that reads --launch-push at launch.
        Ref<NSDictionary> payload = remoteNotificationPayloadWithArgument(argument, why);
        if (!payload) return fail(why);
        deliverRemoteNotification(payload);
    } else if (name == "local-notification") {
        deliverLocalNotification(ns(argument));
    } else if (name == "protected-data-unavailable") {
        protectedDataWillBecomeUnavailable();
    } else if (name == "protected-data-available") {
        protectedDataDidBecomeAvailable();
    } else if (name.starts_with("touch-")) {
        // Only the four touch- rows get here, and the touch handler's result and message are
        // returned as they are.
        return sendTouchEvent(name, argument, message);
    } else if (name == "terminate") {
        terminate();
    } else if (name == "location" || name == "render" || name == "passcode" || name == "keyboard") {
        return UIApplicationSendDeviceEvent(*this, name, argument, message);
    }
    return true;
}

