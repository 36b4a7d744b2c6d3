#pragma once
// The adapters of the advertising networks: a banner (a view advert) and an interstitial (a modal
// advert) for AdMob, Flurry, InMobi, MoPub, RevMob and iAd. Each is one row of the tables in
// KNetworkAdverts.cpp (banners) and KNetworkInterstitialAdverts.cpp (interstitials) over the shared bases
// of KNetworkAdvert.h; only AdMob's banner size and iAd's flags need code of their own
// (KNetworkAdvertsOwnCode.cpp).
//
// Keys of "advert" read by the adapters themselves: "adSize" (AdMob banner, required: the name of one of
// the client's standard sizes), "adType" (iAd banner), "hideBannerViewOnDidFailToReceiveAdWithError" and
// "preventBannerViewActionLeavingApplication" (iAd banner), "loadIAdInterstitialAdAutomatically" and
// "preventInterstitialAdActionLeavingApplication" (iAd interstitial); BOOLs default to NO.

#include "Kestrel/Advert/KNetworkAdvert.h"

#define K_NETWORK_ADVERT_CLASS(Name, Base)                                       \
    class Name : public Base {                                                    \
        K_CLASS(Name, Base)                                                       \
        static Ref<NSString> type();                                              \
        const KNetworkAdvertKind& networkKind() const override;                   \
                                                                                  \
      protected:                                                                  \
        Name() = default;                                                         \
    };

K_NETWORK_ADVERT_CLASS(KAdMobInterstitialAdvert, KNetworkInterstitialAdvert)
K_NETWORK_ADVERT_CLASS(KFlurryViewAdvert, KNetworkViewAdvert)
K_NETWORK_ADVERT_CLASS(KFlurryInterstitialAdvert, KNetworkInterstitialAdvert)
K_NETWORK_ADVERT_CLASS(KInMobiViewAdvert, KNetworkViewAdvert)
K_NETWORK_ADVERT_CLASS(KInMobiInterstitialAdvert, KNetworkInterstitialAdvert)
K_NETWORK_ADVERT_CLASS(KMoPubViewAdvert, KNetworkViewAdvert)
K_NETWORK_ADVERT_CLASS(KMoPubInterstitialAdvert, KNetworkInterstitialAdvert)
K_NETWORK_ADVERT_CLASS(KRevMobViewAdvert, KNetworkViewAdvert)
K_NETWORK_ADVERT_CLASS(KRevMobInterstitialAdvert, KNetworkInterstitialAdvert)

#undef K_NETWORK_ADVERT_CLASS

// AdMob's banner: asserts "adSize" ("adSize must not be nil"); a name that is none of the client's
// standard sizes gives an empty view and a failed load.
class KAdMobViewAdvert : public KNetworkViewAdvert {
    K_CLASS(KAdMobViewAdvert, KNetworkViewAdvert)
    static Ref<NSString> type();
    const KNetworkAdvertKind& networkKind() const override;
    void initWithDictionary(const Ref<NSDictionary>& dictionary) override;
    const Ref<NSString>& adSizeName() const { return adSizeName_; }

  protected:
    KAdMobViewAdvert() = default;
    bool bannerSize(CGSize* size) const override;

  private:
    Ref<NSString> adSizeName_;
};

// iAd's banner: the client's banner in a container; with the hide flag the banner is hidden at each
// failure and shown again at the next loaded advert.
class KIAdViewAdvert : public KNetworkViewAdvert {
    K_CLASS(KIAdViewAdvert, KNetworkViewAdvert)
    static Ref<NSString> type();
    const KNetworkAdvertKind& networkKind() const override;
    void initWithDictionary(const Ref<NSDictionary>& dictionary) override;
    int adType() const { return adType_; }
    bool hideBannerViewOnDidFailToReceiveAdWithError() const { return hideOnFailure_; }
    bool preventBannerViewActionLeavingApplication() const { return preventsLeaving(); }

  protected:
    KIAdViewAdvert() = default;
    bool bannerSize(CGSize* size) const override;
    void perform(KNetworkAdvertAction action, const Ref<NSError>& error) override;

  private:
    int adType_ = 0;
    bool hideOnFailure_ = false;
};

// iAd's interstitial: presented by the adapter itself (will and did present around it); once it has
// failed or unloaded (iAdAdFinished) it is not ready any more: a presentation asked for then shows
// nothing and reports the dismissal at once, so that whoever waits for it moves on. An unload reports a
// dismissal only when the interstitial was on screen.
class KIAdInterstitialAdvert : public KNetworkInterstitialAdvert {
    K_CLASS(KIAdInterstitialAdvert, KNetworkInterstitialAdvert)
    static Ref<NSString> type();
    const KNetworkAdvertKind& networkKind() const override;
    void initWithDictionary(const Ref<NSDictionary>& dictionary) override;
    void present(bool animated) override;
    void dismiss(bool animated) override;
    bool iAdAdFinished() const { return finished_; }
    bool isReady() const { return didFinishLoadingFirstTime() && !finished_; }
    bool loadIAdInterstitialAdAutomatically() const { return loadAutomatically_; }
    bool preventInterstitialAdActionLeavingApplication() const { return preventsLeaving(); }

  protected:
    KIAdInterstitialAdvert() = default;
    void perform(KNetworkAdvertAction action, const Ref<NSError>& error) override;

  private:
    bool finished_ = false;
    bool loadAutomatically_ = false;
    bool presented_ = false;
};

// Enters the twelve adapters for the advert factory.
void registerNetworkAdvertKinds();
