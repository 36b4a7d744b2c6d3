#pragma once
// What the application's three screens share: the shared context's configuration, the navigation item
// every screen gets (the application's name as title, no back button, "back" as the back title, no edges
// under the bars), the random pick of a text or a mood, and the font scale of the screen's width.

#include <cstdint>
#include <exception>
#include <functional>

#include "Kestrel/Animation/KAnimation.h"
#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/UIKit/UIKitFwd.h"

class KAFConfig;

// The configuration of the shared context; nil while there is none.
Ref<KAFConfig> AppConfig();

// Title, back button and edges of a screen, as every screen sets them when it is made.
void AppViewUIPrepareScreen(const Ref<UIViewController>& controller);

// The element at the integer part of n * (r / 4294967295) for r drawn from 0 to 4294967294; nil for an
// empty or missing array, the one element of an array of one. The draw comes from PlatformRandom, so a
// test that seeds it sees the same pick on every run.
Id AppRandomElement(const Ref<NSArray>& array);
// The index that rule gives for n elements and the draw r (r below 4294967295).
NSUInteger AppRandomIndex(NSUInteger count, uint32_t r);

// A screen that extends under no bar takes the space between its navigation controller's bars: the
// platform's navigation controller lays every screen over its whole bounds. Called as the screen is about
// to appear, before it lays out its content; the horizontal place (a push's slide) is kept.
void AppViewUIFitBetweenBars(const Ref<UIViewController>& controller);

// The factor by which the screens scale their fonts: the main screen's width over 320.
CGFloat AppFontScale();

// A toolbar of a flexible space and one bordered button whose tap runs the action.
Ref<NSArray> AppToolbarItems(const Ref<NSString>& title, std::function<void()> action);
// The same, the tap calling the screen's method while the screen lives (the button does not keep it).
template <class Screen>
Ref<NSArray> AppToolbarItems(const Ref<NSString>& title, const Ref<Screen>& screen,
                             void (Screen::*action)()) {
    Weak<Screen> weak = screen;
    return AppToolbarItems(title, [weak, action] {
        if (Ref<Screen> live = weak.lock()) ((*live).*action)();
    });
}

// The screen observes the animation's own centre for its will-start and did-stop notifications.
template <class Screen>
void AppObserveAnimation(const Ref<Screen>& screen, const Ref<KAnimation>& animation,
                         void (Screen::*willStart)(const Ref<NSNotification>&),
                         void (Screen::*didStop)(const Ref<NSNotification>&)) {
    Ref<NSNotificationCenter> center = animation->notificationCenter();
    center->addObserver(screen, willStart, KAnimationWillStartNotification, animation);
    center->addObserver(screen, didStop, KAnimationDidStopNotification, animation);
}

// The font of that name and size; the italic system font of the size when the system lacks the face.
Ref<UIFont> AppFontWithName(const char* name, CGFloat size);

// A number of seconds that a screen reads from the configuration (a duration, a delay): the value at the key
// path when it is a number from 0 to maximum, else, with a log line, the shipped configuration's value at
// the path (0 where that is none such either). The configuration may come from the server, which must not
// hold a screen for ever, and may have emptied the section.
double AppConfiguredSeconds(const NSObject* screen, const char* keyPath, double maximum);

// Logs an exception that a screen caught where the platform would have answered nil.
void AppLogCaughtException(const NSObject* object, const char* what, const std::exception& exception);
