/*
 * Helpers the screens share. Configuration is read through the existing shared context, and every
 * reader copes with its absence. Other helpers set up a screen's navigation item, fit its view
 * between the bars, pick random array elements, scale fonts by screen width, build a one-button
 * toolbar, read bounded seconds with fallbacks and log caught exceptions.
 */
#include "App/View/AppViewUIScreens.h"

#include <cmath>

#include "App/Context/AppContext.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/Categories/UINavigationItem+KUINavigationItemEnhancements.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/System/PlatformRandom.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UINavigationController.h"
#include "Platform/UIKit/UINavigationItem.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIViewController.h"

namespace {
// The largest uint32_t value, which serves both as the range of draws and as the divisor that maps
// a draw to an index.
constexpr uint32_t kRandomUpperBound = 4294967295u;
}  // namespace

Ref<KAFConfig> AppConfig() {
    // Returns nil when no shared context exists, so every caller handles a nil configuration.
    const Ref<KAFContext>& context = KAFContext::existingSharedContext();
    return context ? context->config() : nullptr;
}

void AppViewUIPrepareScreen(const Ref<UIViewController>& controller) {
    Ref<UINavigationItem> item = controller->navigationItem();
    if (Ref<KAFConfig> config = AppConfig()) {
        item->setTitle(as<NSString>(config->settingForKeyPath(ns("KAF.application.name"))));
    }
    item->setHidesBackButton(true);
    setBackBarButtonItemTitle(item, ns("back"));
    // UIRectEdgeNone is what AppViewUIFitBetweenBars checks before it resizes the view.
    controller->setEdgesForExtendedLayout(UIRectEdgeNone);
}

// Maps a draw to floor(count * r / bound). For count 3, r = 2147483647 gives 1.4999..., so the
// index is 1. Count must be above zero, which AppRandomElement ensures.
NSUInteger AppRandomIndex(NSUInteger count, uint32_t r) {
    // In double: in float the ratio rounds to 1 for the largest draws, an index past the end.
    auto index =
        static_cast<NSUInteger>(std::floor(static_cast<double>(count) * (r / double(kRandomUpperBound))));
    // Clamps the single draw that reaches count: r equal to the bound gives exactly count.
    return index < count ? index : count - 1;
}

Id AppRandomElement(const Ref<NSArray>& array) {
    NSUInteger count = array ? array->count() : 0;
    // A nil or empty array gives nil, and a single element is returned without a draw.
    if (count == 0) return nullptr;
    if (count == 1) return array->objectAtIndex(0);
    // arc4random_uniform(4294967295): a draw spread over 0 ... 4294967294.
    double fraction = PlatformRandom::next() / (double(PlatformRandom::kMaximum) + 1.0);
    auto r = static_cast<uint32_t>(fraction * kRandomUpperBound);
    return array->objectAtIndex(AppRandomIndex(count, r));
}

void AppViewUIFitBetweenBars(const Ref<UIViewController>& controller) {
    Ref<UINavigationController> navigation = controller->navigationController();
    // Leaves the frame alone when the screen is outside a navigation controller or extends under
    // the bars.
    if (!navigation || controller->edgesForExtendedLayout() != UIRectEdgeNone) return;
    CGRect bounds = navigation->view()->bounds();
    CGFloat top =
        navigation->isNavigationBarHidden() ? 0 : CGRectGetMaxY(navigation->navigationBar()->frame());
    // For example, a bar ending at 64 and a toolbar at 436 give a view at y 64 that is 372 high
    // and full width, with its x origin kept.
    CGFloat bottom =
        navigation->isToolbarHidden() ? bounds.size.height : navigation->toolbar()->frame().origin.y;
    Ref<UIView> view = controller->view();
    view->setFrame(CGRectMake(view->frame().origin.x, top, bounds.size.width, bottom - top));
}

Ref<UIFont> AppFontWithName(const char* name, CGFloat size) {
    Ref<UIFont> font = UIFont::fontWithName(ns(name), size);
    // A missing named font falls back to the italic system font of the same size.
    return font ? font : UIFont::italicSystemFontOfSize(size);
}

CGFloat AppFontScale() {
    // A width of 320 points gives a scale of 1.
    return UIScreen::mainScreen()->bounds().size.width / 320.0;
}

Ref<NSArray> AppToolbarItems(const Ref<NSString>& title, std::function<void()> action) {
    // The flexible space pushes the button to the right edge of the toolbar.
    auto space =
        UIBarButtonItem::itemWithBarButtonSystemItem(UIBarButtonSystemItemFlexibleSpace, nullptr, SEL());
    auto button = UIBarButtonItem::itemWithTitle(title, UIBarButtonItemStyleBordered, nullptr, SEL());
    // With no target or selector, the handler alone carries the action.
    button->setHandler([action = std::move(action)](const Ref<UIBarButtonItem>&) { action(); });
    return nsarray({space, button});
}

double AppConfiguredSeconds(const NSObject* screen, const char* keyPath, double maximum) {
    Ref<KAFConfig> config = AppConfig();
    Ref<NSString> path = ns(keyPath);
    // NaN marks rejection: non-numbers, NaN, negatives and values above maximum all fail the range
    // test.
    auto secondsWithin = [maximum](const Id& value) {
        auto number = as<NSNumber>(value);
        double seconds = number ? number->doubleValue() : NAN;
        return seconds >= 0 && seconds <= maximum ? seconds : NAN;
    };
    // The configured value is tried first, then the shipped value, then 0, and each fallback is
    // logged. With maximum 5, a configured 7 gives a valid shipped value.
    Id value = config && config->hasObjectForKeyPath(path) ? config->objectForKeyPath(path) : nullptr;
    double seconds = secondsWithin(value);
    if (!std::isnan(seconds)) return seconds;
    double shipped = secondsWithin(config ? config->shippedObjectForKeyPath(path) : nullptr);
    if (std::isnan(shipped)) {
        KAFLogMessage(screen,
                      NSString::stringWithFormat(
                          "%s is not a number of seconds from 0 to %g, nor is its shipped value: 0 is taken", keyPath,
                          maximum),
                      NSArray::array(), ns(3));
        return 0;
    }
    KAFLogMessage(screen,
                  NSString::stringWithFormat("%s is not a number of seconds from 0 to %g: the shipped %g is taken",
                                             keyPath, maximum, shipped),
                  NSArray::array(), ns(3));
    return shipped;
}

void AppLogCaughtException(const NSObject* object, const char* what, const std::exception& exception) {
    // Logs "<what> failed: <exception text>" through the framework log.
    KAFLogMessage(object,
                  NSString::stringWithFormat("%s failed: %s", what, KExceptionLogText(exception).c_str()),
                  NSArray::array(), ns(3));
}
