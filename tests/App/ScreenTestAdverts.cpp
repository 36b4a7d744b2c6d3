/*
 * Defines two advert kinds for the screens' tests and the JSON plan strings that name them. The
 * banner builds a view from its settings and finishes loading only on a later pass of the main run
 * loop. The interstitial presents by posting will- and did-present itself, unless its userInfo's
 * "present" is "refuse". The plan helpers build string JSON whose type strings match those two
 * kinds.
 */
#include "tests/App/ScreenTestAdverts.h"

#include <string>

#include "Kestrel/Advert/KViewAdvertSettings.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIView.h"

const Class& ScreenTestBanner::classObject() {
    // The function-local static declares the class once, so every later call and each instance's
    // getClass return the same record.
    static const Class record =
        NSClass::declare<ScreenTestBanner>("KSOMAViewAdvert", KViewAdvert::classObject());
    return record;
}
Class ScreenTestBanner::getClass() const {
    return classObject();
}

const Class& ScreenTestInterstitial::classObject() {
    static const Class record =
        NSClass::declare<ScreenTestInterstitial>("KSOMAInterstitialAdvert", KModalAdvert::classObject());
    return record;
}
Class ScreenTestInterstitial::getClass() const {
    return classObject();
}

void ScreenTestBanner::loadView() {
    Ref<KViewAdvertSettings> settings = viewAdvertSettings();
    CGSize size =
        settings->advertViewSize() ? settings->advertViewSize()->CGSizeValue() : CGSizeMake(320, 50);
    auto view = UIView::viewWithFrame(CGRectMake(0, 0, size.width, size.height));
    view->setBackgroundColor(settings->advertBackgroundColor());
    setView(view);
    didStartLoading();
    // A weak reference keeps the pending block from holding the banner alive; if it is gone by the
    // run loop's pass, nothing finishes loading.
    Weak<ScreenTestBanner> weak = weakSelf<ScreenTestBanner>();
    NSRunLoop::mainRunLoop()->performBlock([weak] {
        if (auto me = weak.lock()) me->didFinishLoading();
    });
}

void ScreenTestInterstitial::prepareToPresent() {
    didStartLoading();
}

void ScreenTestInterstitial::present(bool animated) {
    // The count rises before the refusal check, so refused presentations are counted too.
    ++presentCalls_;
    Ref<NSDictionary> info = userInfo();
    // A missing userInfo or "present" key leaves mode null, and the advert presents.
    auto mode = info ? as<NSString>(info->objectForKey("present")) : nullptr;
    if (mode && mode->isEqualToString(ns("refuse"))) return;
    willPresent(animated);
    didPresent(animated);
}

void ScreenTestInterstitial::dismiss(bool animated) {
    willDismiss(animated);
    didDismiss(animated);
}

void registerScreenTestAdvertKinds() {
    KAdvert::registerAdvertKind<ScreenTestBanner>();
    KAdvert::registerAdvertKind<ScreenTestInterstitial>();
}

std::string screenTestAdvertPlan(const char* topColour, const char* bottomColour,
                                 const std::string& afterResult) {
    std::string plan = "{";
    for (const char* screen : {"vexlo", "voiceRecord", "result"}) {
        for (auto [place, colour] : {std::pair{"top", topColour}, std::pair{"bottom", bottomColour}}) {
            plan += std::string("\"mainUI.") + screen + "." + place +
                    "\": {\"type\": \"KAdvertTypeScreenTestBanner\", \"advert\": {\"advertViewSize\": "
                    "\"{320, 50}\", "
                    "\"advertBackgroundColor\": \"" +
                    colour + "\"}},";
        }
    }
    if (!afterResult.empty()) plan += "\"mainUI.result.afterResult\": " + afterResult + ",";
    // Six banner entries always end in a comma, which becomes the closing brace.
    plan.back() = '}';
    return plan;
}

std::string screenTestInterstitialEntry(bool refusesToPresent) {
    return std::string(
               "{\"type\": \"KAdvertTypeScreenTestInterstitial\", \"advert\": {\"userInfo\": {\"present\": "
               "\"") +
           (refusesToPresent ? "refuse" : "show") + "\"}}}";
}
