// The advertising networks' adapter classes: one row of the table each, their records and their
// registration. AdMob's banner and iAd's adverts have code of their own in KNetworkAdvertsOwnCode.cpp.

#include "Kestrel/Advert/KNetworkAdverts.h"

#include "Platform/Foundation/NSString.h"

namespace {

using A = KNetworkAdvertAction;
using S = KNetworkAdvertSetUp;
constexpr A I = A::Ignore;

// Columns of actions, by AdNetworkEvent: loaded, failed, will present, did present, will dismiss, did
// dismiss, will leave the application, did unload.
constexpr KNetworkAdvertKind kAdMobView = {AdNetworkKind::AdMob, true, false, true, S::AppID, "KAdMobViewAdvert",
                                           false, true, nullptr, {A::Finish, A::Fail, I, I, I, I, A::LeaveApplication, I}};
constexpr KNetworkAdvertKind kAdMobInterstitial = {
    AdNetworkKind::AdMob, true, false, true, S::AppID, "KAdMobInterstitialAdvert", false, true, nullptr,
    {A::Finish, A::Fail, A::WillPresent, I, A::WillDismiss, A::DidDismiss, A::LeaveApplication, I}};
constexpr KNetworkAdvertKind kFlurryView = {AdNetworkKind::Flurry, false, false, true, S::None, nullptr,
                                            true, true, nullptr, {A::Finish, A::Fail, I, I, I, I, A::LeaveApplication, I}};
constexpr KNetworkAdvertKind kFlurryInterstitial = {
    AdNetworkKind::Flurry, false, false, true, S::None, nullptr, false, true, nullptr,
    {A::Finish, A::Fail, A::WillPresent, I, A::WillDismiss, A::DidDismiss, A::LeaveApplication, I}};
constexpr KNetworkAdvertKind kInMobiView = {AdNetworkKind::InMobi, false, true, true, S::PublisherID, "KInMobiViewAdvert",
                                            false, true, nullptr, {A::Finish, A::Fail, I, I, I, I, A::LeaveApplication, I}};
constexpr KNetworkAdvertKind kInMobiInterstitial = {
    AdNetworkKind::InMobi, false, true, true, S::PublisherID, "KInMobiInterstitialAdvert", false, true, nullptr,
    {A::Finish, A::Fail, A::WillPresent, A::DidPresent, A::WillDismiss, A::DidDismiss, A::LeaveApplication, I}};
constexpr KNetworkAdvertKind kMoPubView = {AdNetworkKind::MoPub, false, false, true, S::None, nullptr, false, true, nullptr,
                                           {A::Finish, A::FailWithCocoaError, I, I, I, I, A::LeaveApplication, I}};
constexpr KNetworkAdvertKind kMoPubInterstitial = {
    AdNetworkKind::MoPub, false, false, true, S::None, nullptr, false, true, nullptr,
    {A::Finish, A::FailWithoutError, A::WillPresent, A::DidPresent, A::WillDismiss, A::DidDismiss, I, I}};
constexpr KNetworkAdvertKind kRevMobView = {AdNetworkKind::RevMob, true, false, true, S::None, nullptr,
                                            true, false, nullptr, {A::Finish, A::Fail, I, I, I, I, I, I}};
constexpr KNetworkAdvertKind kRevMobInterstitial = {AdNetworkKind::RevMob, true, false, true, S::None, nullptr,
                                                    false, true, nullptr, {A::Finish, A::Fail, I, A::DidPresent, I, A::DidDismiss, I, I}};
constexpr KNetworkAdvertKind kIAdView = {AdNetworkKind::IAd, false, false, false, S::None, nullptr, true, true,
                                         "preventBannerViewActionLeavingApplication", {A::Finish, A::Fail, I, I, I, I, I, I}};
constexpr KNetworkAdvertKind kIAdInterstitial = {AdNetworkKind::IAd, false, false, false, S::None, nullptr, false, true,
                                                 "preventInterstitialAdActionLeavingApplication",
                                                 {A::Finish, A::Fail, I, I, I, I, I, A::Unload}};

}  // namespace

#define K_NETWORK_ADVERT_DEFINE(Name, TypeString, Row)                          \
    K_DEFINE_CLASS(Name)                                                        \
    Ref<NSString> Name::type() { return ns(TypeString); }                       \
    const KNetworkAdvertKind& Name::networkKind() const { return Row; }

K_NETWORK_ADVERT_DEFINE(KAdMobViewAdvert, "KAdvertTypeAdMobView", kAdMobView)
K_NETWORK_ADVERT_DEFINE(KAdMobInterstitialAdvert, "KAdvertTypeAdMobInterstitial", kAdMobInterstitial)
K_NETWORK_ADVERT_DEFINE(KFlurryViewAdvert, "KAdvertTypeFlurryView", kFlurryView)
K_NETWORK_ADVERT_DEFINE(KFlurryInterstitialAdvert, "KAdvertTypeFlurryInterstitial", kFlurryInterstitial)
K_NETWORK_ADVERT_DEFINE(KIAdViewAdvert, "KAdvertTypeIAdView", kIAdView)
K_NETWORK_ADVERT_DEFINE(KIAdInterstitialAdvert, "KAdvertTypeIAdInterstitial", kIAdInterstitial)
K_NETWORK_ADVERT_DEFINE(KInMobiViewAdvert, "KAdvertTypeInMobiView", kInMobiView)
K_NETWORK_ADVERT_DEFINE(KInMobiInterstitialAdvert, "KAdvertTypeInMobiInterstitial", kInMobiInterstitial)
K_NETWORK_ADVERT_DEFINE(KMoPubViewAdvert, "KAdvertTypeMoPubView", kMoPubView)
K_NETWORK_ADVERT_DEFINE(KMoPubInterstitialAdvert, "KAdvertTypeMoPubInterstitial", kMoPubInterstitial)
K_NETWORK_ADVERT_DEFINE(KRevMobViewAdvert, "KAdvertTypeRevMobView", kRevMobView)
K_NETWORK_ADVERT_DEFINE(KRevMobInterstitialAdvert, "KAdvertTypeRevMobInterstitial", kRevMobInterstitial)

#undef K_NETWORK_ADVERT_DEFINE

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

