// The adapters with code of their own: AdMob's banner (its size by name) and iAd's banner and
// interstitial (their flags, and the interstitial that presents itself).

#include "Kestrel/Advert/KNetworkAdverts.h"

#include <utility>

#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/UIKit/UIImageView.h"

// --- AdMob's banner ------------------------------------------------------------------------------------

void KAdMobViewAdvert::initWithDictionary(const Ref<NSDictionary>& dictionary) {
    // The base set-up runs first so the adapter is ready before the banner's own size name is
    // read.
    KNetworkViewAdvert::initWithDictionary(dictionary);
    adSizeName_ = as<NSString>(ownSetting(dictionary, "adSize"));
    // A missing name stops here, but an unknown one only logs: loadView then gets false from
    // bannerSize and reports a failed load.
    K_ASSERT(adSizeName_, "adSize must not be nil");
    if (!AdNetworkStandardBannerSize(adSizeName_, nullptr)) NSLog("KAdMobViewAdvert: no banner size named %@", NSLogDescription(adSizeName_));
}

// The size comes from the network's named standard sizes, not from the settings' "advertViewSize";
// a name the network lacks returns false.
bool KAdMobViewAdvert::bannerSize(CGSize* size) const {
    return AdNetworkStandardBannerSize(adSizeName_, size);
}

// --- iAd -----------------------------------------------------------------------------------------------

void KIAdViewAdvert::initWithDictionary(const Ref<NSDictionary>& dictionary) {
    KNetworkViewAdvert::initWithDictionary(dictionary);
    auto type = as<NSNumber>(ownSetting(dictionary, "adType"));
    // A missing or non-number "adType" gives 0.
    adType_ = type ? type->intValue() : 0;
    hideOnFailure_ = ownFlag(dictionary, "hideBannerViewOnDidFailToReceiveAdWithError");
}

// The settings are ignored: every iAd banner asks for the size named "banner", and the result is
// whatever AdNetworkStandardBannerSize reports for it.
bool KIAdViewAdvert::bannerSize(CGSize* size) const {
    // The banner's own size: the standard banner.
    return AdNetworkStandardBannerSize(ns("banner"), size);
}

// With the flag on and a banner made, Fail hides the banner's view and Finish shows it again. A
// banner that fails after an earlier success therefore stays hidden until the next ad loads. The
// base handling of the action follows in every case.
void KIAdViewAdvert::perform(KNetworkAdvertAction action, const Ref<NSError>& error) {
    if (hideOnFailure_ && banner()) {
        if (action == KNetworkAdvertAction::Finish) banner()->view()->setHidden(false);
        if (action == KNetworkAdvertAction::Fail) banner()->view()->setHidden(true);
    }
    KNetworkViewAdvert::perform(action, error);
}

void KIAdInterstitialAdvert::initWithDictionary(const Ref<NSDictionary>& dictionary) {
    KNetworkInterstitialAdvert::initWithDictionary(dictionary);
    loadAutomatically_ = ownFlag(dictionary, "loadIAdInterstitialAdAutomatically");
    // With the flag on, the interstitial is made and starts loading during set-up rather than
    // waiting for prepareToPresent.
    if (loadAutomatically_) interstitialAd();
}

void KIAdInterstitialAdvert::present(bool animated) {
    K_ASSERT(didFinishLoadingFirstTime(), "Not loaded, cannot present");
    // After a failure or an unload nothing can be shown. Reporting a dismissal anyway closes the
    // present/dismiss sequence the caller started.
    if (finished_) {
        NSLog("KIAdInterstitialAdvert: the interstitial has failed or unloaded and cannot be presented");
        didDismiss(animated);
        return;
    }
    willPresent(animated);
    // Whether the presentation took place is kept, so that a later Unload reports the dismissal
    // only when one was shown.
    presented_ = interstitialAd()->presentFromViewController(presentingController());
    didPresent(animated);
}

void KIAdInterstitialAdvert::dismiss(bool) {
    // No action of the advert runs inside the application here, so there is none to cancel.
}

// Fail marks the advert finished and still reaches the base. Unload marks it finished and reports
// didDismiss only if presented_ was set. The exchange clears the flag, so a second Unload reports
// nothing, and Unload never reaches the base.
void KIAdInterstitialAdvert::perform(KNetworkAdvertAction action, const Ref<NSError>& error) {
    if (action == KNetworkAdvertAction::Fail) finished_ = true;
    if (action == KNetworkAdvertAction::Unload) {
        finished_ = true;
        if (std::exchange(presented_, false)) didDismiss(true);
        return;
    }
    KNetworkInterstitialAdvert::perform(action, error);
}
