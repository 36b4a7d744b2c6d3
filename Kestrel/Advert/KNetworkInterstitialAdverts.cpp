// The advertising networks' interstitial classes: one row of the table each and their records.

#include "Kestrel/Advert/KNetworkAdverts.h"

#include "Kestrel/Advert/KNetworkAdvertsPrivate.h"
#include "Platform/Foundation/NSString.h"

namespace {

using namespace knetwork_advert_rows;

// Columns of actions, by AdNetworkEvent: loaded, failed, will present, did present, will dismiss, did
// dismiss, will leave the application, did unload.
constexpr KNetworkAdvertKind kAdMobInterstitial = {
    AdNetworkKind::AdMob, true, false, true, S::AppID, "KAdMobInterstitialAdvert", false, true, nullptr,
    {A::Finish, A::Fail, A::WillPresent, I, A::WillDismiss, A::DidDismiss, A::LeaveApplication, I}};
// Flurry's actions match AdMob's column for column; the two rows differ only in their other
// fields.
constexpr KNetworkAdvertKind kFlurryInterstitial = {
    AdNetworkKind::Flurry, false, false, true, S::None, nullptr, false, true, nullptr,
    {A::Finish, A::Fail, A::WillPresent, I, A::WillDismiss, A::DidDismiss, A::LeaveApplication, I}};
// InMobi acts on "did present", which AdMob and Flurry ignore.
constexpr KNetworkAdvertKind kInMobiInterstitial = {
    AdNetworkKind::InMobi, false, true, true, S::PublisherID, "KInMobiInterstitialAdvert", false, true, nullptr,
    {A::Finish, A::Fail, A::WillPresent, A::DidPresent, A::WillDismiss, A::DidDismiss, A::LeaveApplication, I}};
// For MoPub, a failed load becomes FailWithoutError and leaving the application is ignored.
constexpr KNetworkAdvertKind kMoPubInterstitial = {
    AdNetworkKind::MoPub, false, false, true, S::None, nullptr, false, true, nullptr,
    {A::Finish, A::FailWithoutError, A::WillPresent, A::DidPresent, A::WillDismiss, A::DidDismiss, I, I}};
// RevMob acts only on loaded, failed, did present and did dismiss.
constexpr KNetworkAdvertKind kRevMobInterstitial = {AdNetworkKind::RevMob, true, false, true, S::None, nullptr,
                                                    false, true, nullptr, {A::Finish, A::Fail, I, A::DidPresent, I, A::DidDismiss, I, I}};
// iAd acts only on loaded, failed and did unload. Its Unload is handled by
// KIAdInterstitialAdvert::perform, which ends the advert. It is the only row here with a setting
// name in that field.
constexpr KNetworkAdvertKind kIAdInterstitial = {AdNetworkKind::IAd, false, false, false, S::None, nullptr, false, true,
                                                 "preventInterstitialAdActionLeavingApplication",
                                                 {A::Finish, A::Fail, I, I, I, I, I, A::Unload}};

}  // namespace

// Each line gives a class its advert type string and makes networkKind return its row, so that
// class's network events map through that row.
K_NETWORK_ADVERT_DEFINE(KAdMobInterstitialAdvert, "KAdvertTypeAdMobInterstitial", kAdMobInterstitial)
K_NETWORK_ADVERT_DEFINE(KFlurryInterstitialAdvert, "KAdvertTypeFlurryInterstitial", kFlurryInterstitial)
K_NETWORK_ADVERT_DEFINE(KIAdInterstitialAdvert, "KAdvertTypeIAdInterstitial", kIAdInterstitial)
K_NETWORK_ADVERT_DEFINE(KInMobiInterstitialAdvert, "KAdvertTypeInMobiInterstitial", kInMobiInterstitial)
K_NETWORK_ADVERT_DEFINE(KMoPubInterstitialAdvert, "KAdvertTypeMoPubInterstitial", kMoPubInterstitial)
K_NETWORK_ADVERT_DEFINE(KRevMobInterstitialAdvert, "KAdvertTypeRevMobInterstitial", kRevMobInterstitial)
