// The advertising networks' banner classes: one row of the table each and their records, and the
// registration of every adapter class. The interstitials' rows are in KNetworkInterstitialAdverts.cpp;
// AdMob's banner and iAd's adverts have code of their own in KNetworkAdvertsOwnCode.cpp.

#include "Kestrel/Advert/KNetworkAdverts.h"

#include "Kestrel/Advert/KNetworkAdvertsPrivate.h"
#include "Platform/Foundation/NSString.h"

namespace {

using namespace knetwork_advert_rows;

// Columns of actions, by AdNetworkEvent: loaded, failed, will present, did present, will dismiss, did
// dismiss, will leave the application, did unload.
constexpr KNetworkAdvertKind kAdMobView = {AdNetworkKind::AdMob, true, false, true, S::AppID, "KAdMobViewAdvert",
                                           false, true, nullptr, {A::Finish, A::Fail, I, I, I, I, A::LeaveApplication, I}};
constexpr KNetworkAdvertKind kFlurryView = {AdNetworkKind::Flurry, false, false, true, S::None, nullptr,
                                            true, true, nullptr, {A::Finish, A::Fail, I, I, I, I, A::LeaveApplication, I}};
constexpr KNetworkAdvertKind kInMobiView = {AdNetworkKind::InMobi, false, true, true, S::PublisherID, "KInMobiViewAdvert",
                                            false, true, nullptr, {A::Finish, A::Fail, I, I, I, I, A::LeaveApplication, I}};
constexpr KNetworkAdvertKind kMoPubView = {AdNetworkKind::MoPub, false, false, true, S::None, nullptr, false, true, nullptr,
                                           {A::Finish, A::FailWithCocoaError, I, I, I, I, A::LeaveApplication, I}};
constexpr KNetworkAdvertKind kRevMobView = {AdNetworkKind::RevMob, true, false, true, S::None, nullptr,
                                            true, false, nullptr, {A::Finish, A::Fail, I, I, I, I, I, I}};
constexpr KNetworkAdvertKind kIAdView = {AdNetworkKind::IAd, false, false, false, S::None, nullptr, true, true,
                                         "preventBannerViewActionLeavingApplication", {A::Finish, A::Fail, I, I, I, I, I, I}};

}  // namespace

K_NETWORK_ADVERT_DEFINE(KAdMobViewAdvert, "KAdvertTypeAdMobView", kAdMobView)
K_NETWORK_ADVERT_DEFINE(KFlurryViewAdvert, "KAdvertTypeFlurryView", kFlurryView)
K_NETWORK_ADVERT_DEFINE(KIAdViewAdvert, "KAdvertTypeIAdView", kIAdView)
K_NETWORK_ADVERT_DEFINE(KInMobiViewAdvert, "KAdvertTypeInMobiView", kInMobiView)
K_NETWORK_ADVERT_DEFINE(KMoPubViewAdvert, "KAdvertTypeMoPubView", kMoPubView)
K_NETWORK_ADVERT_DEFINE(KRevMobViewAdvert, "KAdvertTypeRevMobView", kRevMobView)

void registerNetworkAdvertKinds() {
    registerClasses<KNetworkViewAdvert, KNetworkInterstitialAdvert>();
    KAdvert::registerAdvertKind<KAdMobViewAdvert>();
    KAdvert::registerAdvertKind<KAdMobInterstitialAdvert>();
    KAdvert::registerAdvertKind<KFlurryViewAdvert>();
    KAdvert::registerAdvertKind<KFlurryInterstitialAdvert>();
    KAdvert::registerAdvertKind<KIAdViewAdvert>();
    KAdvert::registerAdvertKind<KIAdInterstitialAdvert>();
    KAdvert::registerAdvertKind<KInMobiViewAdvert>();
    KAdvert::registerAdvertKind<KInMobiInterstitialAdvert>();
    KAdvert::registerAdvertKind<KMoPubViewAdvert>();
    KAdvert::registerAdvertKind<KMoPubInterstitialAdvert>();
    KAdvert::registerAdvertKind<KRevMobViewAdvert>();
    KAdvert::registerAdvertKind<KRevMobInterstitialAdvert>();
}

