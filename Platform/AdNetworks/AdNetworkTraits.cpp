// The table of per-network differences.
#include "Platform/AdNetworks/AdNetwork.h"

namespace {

// Events in the order of AdNetworkEvent: loaded, failed, will present, did present, will dismiss, did
// dismiss, will leave the application, did unload.
constexpr AdNetworkTraits kTraits[] = {
    {AdNetworkKind::AdMob, "admob", "AdMob", true, false, false,
     {"adViewDidReceiveAd:", "adView:didFailToReceiveAdWithError:", "adViewWillPresentScreen:", nullptr,
      "adViewWillDismissScreen:", "adViewDidDismissScreen:", "adViewWillLeaveApplication:", nullptr},
     {"interstitialDidReceiveAd:", "interstitial:didFailToReceiveAdWithError:", "interstitialWillPresentScreen:",
      nullptr, "interstitialWillDismissScreen:", "interstitialDidDismissScreen:",
      "interstitialWillLeaveApplication:", nullptr}},
    {AdNetworkKind::Flurry, "flurry", "Flurry", true, false, false,
     {"adBannerDidFetchAd:", "adBanner:adError:errorDescription:", "adBannerWillPresentFullscreen:", nullptr,
      "adBannerWillDismissFullscreen:", "adBannerDidDismissFullscreen:", "adBannerWillLeaveApplication:", nullptr},
     {"adInterstitialDidFetchAd:", "adInterstitial:adError:errorDescription:", "adInterstitialWillPresent:", nullptr,
      "adInterstitialWillDismiss:", "adInterstitialDidDismiss:", "adInterstitialWillLeaveApplication:", nullptr}},
    {AdNetworkKind::InMobi, "inmobi", "InMobi", true, false, false,
     {"bannerDidFinishLoading:", "banner:didFailToLoadWithError:", "bannerWillPresentScreen:", "bannerDidPresentScreen:",
      "bannerWillDismissScreen:", "bannerDidDismissScreen:", "userWillLeaveApplicationFromBanner:", nullptr},
     {"interstitialDidFinishLoading:", "interstitial:didFailToLoadWithError:", "interstitialWillPresent:",
      "interstitialDidPresent:", "interstitialWillDismiss:", "interstitialDidDismiss:",
      "userWillLeaveApplicationFromInterstitial:", nullptr}},
    {AdNetworkKind::MoPub, "mopub", "MoPub", true, false, false,
     {"adViewDidLoadAd:", "adViewDidFailToLoadAd:", "willPresentModalViewForAd:", nullptr, nullptr,
      "didDismissModalViewForAd:", "willLeaveApplicationFromAd:", nullptr},
     {"interstitialDidLoadAd:", "interstitialDidFailToLoadAd:", "interstitialWillAppear:", "interstitialDidAppear:",
      "interstitialWillDisappear:", "interstitialDidDisappear:", nullptr, nullptr}},
    {AdNetworkKind::RevMob, "revmob", "RevMob", true, true, false,
     {"revmobAdDidReceive", "revmobAdDidFailWithError:", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr},
     {"revmobAdDidReceive", "revmobAdDidFailWithError:", nullptr, "revmobAdDisplayed", nullptr, "revmobUserClosedTheAd",
      "revmobUserClickedInTheAd", nullptr}},
    {AdNetworkKind::IAd, "iad", "iAd", false, false, true,
     {"bannerViewDidLoadAd:", "bannerView:didFailToReceiveAdWithError:", nullptr, nullptr, nullptr,
      "bannerViewActionDidFinish:", nullptr, nullptr},
     {"interstitialAdDidLoad:", "interstitialAd:didFailWithError:", nullptr, nullptr, nullptr,
      "interstitialAdActionDidFinish:", nullptr, "interstitialAdDidUnload:"}},
};

}  // namespace

// A linear search of six entries; a kind the table lacks gets the first entry, with AdMob's names,
// title and flags, rather than failing.
const AdNetworkTraits& adNetworkTraits(AdNetworkKind kind) {
    for (const AdNetworkTraits& traits : kTraits) {
        if (traits.kind == kind) return traits;
    }
    return kTraits[0];
}

// The event's value indexes the family's eight names, so AdNetworkEvent must keep the table's
// order. nullptr means the network has no such callback, and report drops the event. A MoPub
// banner's WillDismiss (index 4) is never reported, and DidPresent (index 3) is dropped for both
// AdMob families. Only iAd's interstitial names DidUnload, so only its interstitials unload on
// close and are shown once.
const char* adNetworkCallbackName(AdNetworkKind kind, AdNetworkFamily family, AdNetworkEvent event) {
    const AdNetworkTraits& traits = adNetworkTraits(kind);
    return (family == AdNetworkFamily::Banner ? traits.banner : traits.interstitial)[int(event)];
}
