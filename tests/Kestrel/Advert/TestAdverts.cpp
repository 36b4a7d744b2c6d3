/*
 * Implements the tests' advert kinds and the descriptions that select them. Each kind builds its
 * class record once and registers under a class name the factory already tries. The banner turns
 * its settings into a label view before it reports loading. The interstitial logs each modal
 * request into the shared events list, then posts the matching callbacks at once. The description
 * builders nest each kind's settings under "advert", beside the type string that picks the kind.
 */
#include "tests/Kestrel/Advert/TestAdverts.h"

#include <stdexcept>

#include "Kestrel/Advert/KModalAdvertSettings.h"
#include "Kestrel/Advert/KViewAdvertSettings.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIFont.h"
#include "Platform/UIKit/UILabel.h"

const Class& TestBannerAdvert::classObject() {
    // The record is a function-local static, so it is built on the first call and shared by
    // getClass and by every later lookup.
    static const Class record =
        NSClass::declare<TestBannerAdvert>("KSOMAViewAdvert", KViewAdvert::classObject());
    return record;
}
Class TestBannerAdvert::getClass() const {
    return classObject();
}

const Class& TestInterstitialAdvert::classObject() {
    // Built once in the same way, under KModalAdvert's class record.
    static const Class record =
        NSClass::declare<TestInterstitialAdvert>("KSOMAInterstitialAdvert", KModalAdvert::classObject());
    return record;
}
Class TestInterstitialAdvert::getClass() const {
    return classObject();
}

void TestBannerAdvert::loadView() {
    Ref<KViewAdvertSettings> settings = viewAdvertSettings();
    // With no advertViewSize the label falls back to 320 x 50. For example,
    // bannerDescription("red", "Hi", 80) yields a 320 x 80 label.
    CGSize size =
        settings->advertViewSize() ? settings->advertViewSize()->CGSizeValue() : CGSizeMake(320, 50);
    auto label = UILabel::labelWithFrame(CGRectMake(0, 0, size.width, size.height));
    label->setBackgroundColor(settings->advertBackgroundColor());
    label->setTextColor(UIColor::whiteColor());
    label->setFont(UIFont::boldSystemFontOfSize(20));
    label->setTextAlignment(NSTextAlignmentCenter);
    // A nil userInfo leaves the label without text.
    label->setText(userInfo() ? as<NSString>(userInfo()->objectForKey("text")) : nullptr);
    setView(label);
    // The label is set as the view before loading is reported.
    didStartLoading();
}

AdvertEvents& TestInterstitialAdvert::events() {
    // A single list serves every instance and every test. It starts nil, so nothing is recorded
    // until a test assigns a vector.
    static AdvertEvents events;
    return events;
}

void TestInterstitialAdvert::initWithDictionary(const Ref<NSDictionary>& dictionary) {
    // The base reads the description first, so userInfo is in place when "throw" is checked. When
    // it is true, building the advert fails with a std::length_error rather than an NSException.
    KModalAdvert::initWithDictionary(dictionary);
    auto fail = userInfo() ? as<NSNumber>(userInfo()->objectForKey("throw")) : nullptr;
    if (fail && fail->boolValue()) throw std::length_error("the test advert was asked to throw");
}

void TestInterstitialAdvert::prepareToPresent() {
    if (events()) events()->push_back("prepare");
    // There is nothing to fetch, so loading is reported as started right after "prepare" is
    // logged.
    didStartLoading();
}

void TestInterstitialAdvert::present(bool animated) {
    if (events()) events()->push_back(animated ? "present:1" : "present:0");
    // Both callbacks are posted in the same call, so no clock time passes between them.
    willPresent(animated);
    didPresent(animated);
}

void TestInterstitialAdvert::dismiss(bool animated) {
    if (events()) events()->push_back(animated ? "dismiss:1" : "dismiss:0");
    // The dismissal is likewise posted whole, within this call.
    willDismiss(animated);
    didDismiss(animated);
}

void registerTestAdvertKinds() {
    KAdvert::registerAdvertKind<TestBannerAdvert>();
    KAdvert::registerAdvertKind<TestInterstitialAdvert>();
}

Ref<NSDictionary> bannerDescription(const char* colour, const char* text, double height) {
    // The height defaults to 50 in the declaration, so a default banner matches the 320 x 50
    // fallback.
    return nsdict({{"type", "KAdvertTypeTestBanner"},
                   {"advert", nsdict({{"advertBackgroundColor", colour},
                                      {"advertViewSize", nsdict({{"width", 320}, {"height", height}})},
                                      {"userInfo", nsdict({{"text", text}})}})}});
}

Ref<NSDictionary> interstitialDescription(double presentDelay) {
    // Only the present delay is set; the advert's other settings are left out of the description.
    return nsdict({{"type", "KAdvertTypeTestInterstitial"},
                   {"advert", nsdict({{"advertPresentDelay", presentDelay}})}});
}
