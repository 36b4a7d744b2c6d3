#pragma once
// The tests' own advert kinds. The factory tries only its fixed list of class names, two of which no
// class of the system takes ("KSOMAViewAdvert", "KSOMAInterstitialAdvert"): the tests' kinds are
// registered under those names, with type strings of their own.
//
// TestBannerAdvert draws itself from its settings: a label of "advertViewSize" (320 x 50 when there is
// none) on "advertBackgroundColor", showing the userInfo's "text". TestInterstitialAdvert records what it
// is asked to do into a shared list of events, and posts the modal events a kind posts; with the userInfo
// "throw" true it throws a standard library exception while it reads its description, as a converter
// might.

#include <memory>
#include <string>
#include <vector>

#include "Kestrel/Advert/KModalAdvert.h"
#include "Kestrel/Advert/KViewAdvert.h"
#include "Platform/Foundation/NSString.h"

using AdvertEvents = std::shared_ptr<std::vector<std::string>>;

class TestBannerAdvert : public KViewAdvert {
    K_CLASS(TestBannerAdvert, KViewAdvert)
    static Ref<NSString> type() { return ns("KAdvertTypeTestBanner"); }
    void loadView() override;

  protected:
    TestBannerAdvert() = default;
};

class TestInterstitialAdvert : public KModalAdvert {
    K_CLASS(TestInterstitialAdvert, KModalAdvert)
    static Ref<NSString> type() { return ns("KAdvertTypeTestInterstitial"); }
    // Where every instance records "prepare", "present:1", "present:0" and "dismiss:1" (nil: nowhere).
    static AdvertEvents& events();

    void initWithDictionary(const Ref<NSDictionary>& dictionary) override;
    void prepareToPresent() override;
    void present(bool animated) override;
    void dismiss(bool animated) override;

  protected:
    TestInterstitialAdvert() = default;
};

// Registers both kinds for the factory; calling it again does nothing.
void registerTestAdvertKinds();

// Advert descriptions of the two kinds.
Ref<NSDictionary> bannerDescription(const char* colour, const char* text, double height = 50);
Ref<NSDictionary> interstitialDescription(double presentDelay);
