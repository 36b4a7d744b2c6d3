#pragma once
// The application tests' own advert kinds, registered under the two class names of the factory's list
// that no class of the system takes ("KSOMAViewAdvert", "KSOMAInterstitialAdvert"), with type strings of
// their own. The release kinds are other modules' work; these keep the screens' tests apart from them.
//
// ScreenTestBanner: a plain view of "advertViewSize" and "advertBackgroundColor", which finishes loading
// on the run loop's next pass. ScreenTestInterstitial: loads when the test says so; presents (posting
// will- and did-present) unless its userInfo's "present" is "refuse", in which case present does nothing,
// as a network advert that its client no longer shows.

#include "Kestrel/Advert/KModalAdvert.h"
#include "Kestrel/Advert/KViewAdvert.h"
#include "Platform/Foundation/NSString.h"

class ScreenTestBanner : public KViewAdvert {
    K_CLASS(ScreenTestBanner, KViewAdvert)
    static Ref<NSString> type() { return ns("KAdvertTypeScreenTestBanner"); }
    void loadView() override;

  protected:
    ScreenTestBanner() = default;
};

class ScreenTestInterstitial : public KModalAdvert {
    K_CLASS(ScreenTestInterstitial, KModalAdvert)
    static Ref<NSString> type() { return ns("KAdvertTypeScreenTestInterstitial"); }

    void prepareToPresent() override;
    void present(bool animated) override;
    void dismiss(bool animated) override;
    int presentCalls() const { return presentCalls_; }

  protected:
    ScreenTestInterstitial() = default;

  private:
    int presentCalls_ = 0;
};

// Registers both kinds; calling it again does nothing.
void registerScreenTestAdvertKinds();

// An advert plan (JSON) with a banner of the colour above and below every screen and, unless the
// after-result entry is empty, that JSON at "mainUI.result.afterResult".
std::string screenTestAdvertPlan(const char* topColour, const char* bottomColour,
                                 const std::string& afterResult);
// The after-result entry: an interstitial, presenting or refusing to.
std::string screenTestInterstitialEntry(bool refusesToPresent);
