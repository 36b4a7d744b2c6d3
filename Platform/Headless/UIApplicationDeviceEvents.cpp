// The device's events of the headless driver: a location fix, a drawing of the key window, taps on the
// passcode pad and the software keyboard.

#include <cmath>
#include <cstdio>
#include <string>

#include "Platform/CoreLocation/CLLocation.h"
#include "Platform/CoreLocation/CLLocationManager.h"
#include "Platform/CoreLocation/CLLocationSource.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Headless/UIApplicationEventsPrivate.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIButton.h"
#include "Platform/UIKit/UIKeyboard.h"
#include "Platform/UIKit/UIWindow.h"

namespace {

// "LAT,LON" or "LAT,LON,ACCURACY": a coordinate on the globe and an accuracy of 0 metres or more.
bool parseFix(const std::string& text, CLLocationCoordinate2D& coordinate, double& accuracy) {
    // The first scan's %n records how much the two numbers and their trailing blanks used.
    // "48.1,11.5" uses all 9 characters and keeps accuracy 0. "48.1,11.5,20" stops at the second
    // comma, so the text is scanned again for three numbers and used becomes 12. Anything left
    // over refuses the text.
    double latitude, longitude;
    accuracy = 0;
    int used = 0;
    int read = std::sscanf(text.c_str(), " %lf , %lf %n", &latitude, &longitude, &used);
    if (read == 2 && size_t(used) < text.size()) {
        read = std::sscanf(text.c_str(), " %lf , %lf , %lf %n", &latitude, &longitude, &accuracy, &used);
        if (read != 3) return false;
    }
    if (read < 2 || size_t(used) != text.size()) return false;
    // The tests are written as !(… <= …) so that a NaN, which sscanf can read and which fails
    // every comparison, is refused too.
    if (!(std::fabs(latitude) <= 90) || !(std::fabs(longitude) <= 180) || !(accuracy >= 0) || !std::isfinite(accuracy)) {
        return false;
    }
    coordinate = CLLocationCoordinate2DMake(latitude, longitude);
    return true;
}

// The button on screen titled with the text that a tap at its centre reaches: the topmost one first.
Ref<UIButton> buttonTitled(const Ref<UIView>& view, const Ref<NSString>& title, const Ref<UIWindow>& window) {
    // A hidden view hides its whole subtree. Subviews are searched last first, as the last one
    // lies on top, and a view itself is tried only after its subviews.
    if (view->isHidden()) return nullptr;
    const auto& subviews = view->subviews();
    for (auto it = subviews.rbegin(); it != subviews.rend(); ++it) {
        if (Ref<UIButton> found = buttonTitled(*it, title, window)) return found;
    }
    auto button = as<UIButton>(view);
    if (!button || !button->isEnabled() || !title->isEqualToString(button->currentTitle())) return nullptr;
    CGRect frame = button->convertRectToView(button->bounds(), window);
    // The hit test at the button's centre must land in the button, so a button covered by another
    // view is passed over and the search goes on among its siblings.
    Ref<UIView> hit = window->hitTest(CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)), nullptr);
    return hit && hit->isDescendantOfView(button) ? button : nullptr;
}

}  // namespace

bool UIApplicationSendDeviceEvent(UIApplication& application, const std::string& name, const std::string& argument,
                                  std::string* message) {
    auto fail = [&](const std::string& text) {
        if (message) *message = text;
        return false;
    };
    if (name == "location") {
        CLLocationCoordinate2D coordinate;
        double accuracy = 0;
        if (!parseFix(argument, coordinate, accuracy)) return fail("not a location (LAT,LON[,ACCURACY]): " + argument);
        // A fix from outside means the device has location services.
        if (!CLLocationManager::locationServicesEnabled()) CLLocationManager::enableSystem();
        CLLocationSource::shared().deliverLocation(
            CLLocation::locationWithCoordinate(coordinate, 0, accuracy, -1, NSDate::date()));
    } else if (name == "render") {
        Ref<UIWindow> window = application.keyWindow();
        if (!window) return fail("there is no key window to render");
        if (!UIViewRenderToPNGFile(window, ns(argument))) return fail("cannot write " + argument);
    } else if (name == "passcode") {
        Ref<UIWindow> window = application.keyWindow();
        if (!window) return fail("there is no key window");
        // Every character is checked before any tap, so "12a" taps nothing.
        if (argument.find_first_not_of("0123456789") != std::string::npos) return fail("not digits: " + argument);
        for (char digit : argument) {
            // Each key is looked for after the previous tap, which may change the screen. A
            // missing key stops there with the earlier digits already tapped, so "123" without a 3
            // key taps 1 and 2 and then fails.
            Ref<UIButton> key = buttonTitled(window, ns(std::string(1, digit)), window);
            if (!key) return fail("no key " + std::string(1, digit) + " on screen");
            CGRect frame = key->convertRectToView(key->bounds(), window);
            window->tap(CGPointMake(CGRectGetMidX(frame), CGRectGetMidY(frame)));
        }
    } else if (name == "keyboard") {
        if (argument == "show") {
            UIKeyboard::show();
        } else if (argument == "hide") {
            UIKeyboard::hide();
        } else {
            return fail("the keyboard event takes show or hide");
        }
    }
    // Names other than the four fall through to success; sendEvent sends only those four here.
    return true;
}
