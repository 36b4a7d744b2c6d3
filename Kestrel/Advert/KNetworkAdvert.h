#pragma once
// The shared bases of the advertising-network adapters: KNetworkViewAdvert (banners) and
// KNetworkInterstitialAdvert (interstitials) over the networks' clients (Platform/AdNetworks). An
// adapter class is one row of a table (KNetworkAdvertKind): the network, the identifiers it asserts at
// creation, its one-time client set-up, how its banner sits in its view, and what each of the client's
// callbacks becomes as an advert event. The targeting that the general settings give is built per
// network; a setting that is absent is not sent.

#include "Kestrel/Advert/KModalAdvert.h"
#include "Kestrel/Advert/KViewAdvert.h"
#include "Platform/AdNetworks/AdNetwork.h"

// What an adapter makes of one of its client's callbacks.
enum class KNetworkAdvertAction : unsigned char {
    Ignore,
    Finish,              // didFinishLoading (a banner in a container is put in it first)
    Fail,                // didFailToLoadWithError: the client's error
    FailWithoutError,    // didFailToLoadWithError: nil
    FailWithCocoaError,  // didFailToLoadWithError: an error of NSCocoaErrorDomain, code -1, no userInfo
    WillPresent,         // the modal events, animated YES
    DidPresent,
    WillDismiss,
    DidDismiss,
    LeaveApplication,  // willLeaveApplication
    Unload,            // iAd: the interstitial can no longer be shown
};

// Which setting names the application to the client's one-time set-up.
enum class KNetworkAdvertSetUp : unsigned char { None, AppID, PublisherID };

struct KNetworkAdvertKind {
    AdNetworkKind network;
    // Asserted at creation, in this order: "advertAppID", "advertPublisherID", "advertUnitID".
    bool needsAppID;
    bool needsPublisherID;
    bool needsUnitID;
    // Configures the network's client once per process for the adapter class (named by the guard).
    KNetworkAdvertSetUp setUp;
    const char* setUpGuard;
    // A banner: its client's view is shown inside a container of "advertViewSize" once loaded.
    bool container;
    // didStartLoading when the client starts loading.
    bool reportsStart;
    // The key of "advert" whose YES refuses actions that leave the application (iAd); nullptr: none.
    const char* preventLeavingKey;
    // By AdNetworkEvent.
    KNetworkAdvertAction actions[kAdNetworkEventCount];
};

// What both families do with their row.
class KNetworkAdvertAdapter : public AdNetworkAdDelegate {
  public:
    // The row of the adapter's class; each adapter answers its own.
    virtual const KNetworkAdvertKind& networkKind() const = 0;
    // The ad unit the client loads: "advertUnitID" (InMobi's placement read as a 64-bit integer); nil for
    // a network without units.
    Ref<NSString> adUnitID() const;
    // The targeting of the client's request, from the general settings.
    Ref<NSDictionary> targeting(AdNetworkFamily family) const;

    bool adNetworkAdActionShouldBegin(const Ref<AdNetworkAd>& ad, bool willLeaveApplication) override;

  protected:
    // A key of the description's "advert" that the adapter reads itself; nil when absent.
    static Id ownSetting(const Ref<NSDictionary>& description, const char* key);
    // The same as a BOOL, NO when absent.
    static bool ownFlag(const Ref<NSDictionary>& description, const char* key);
    // The assertions and the one-time set-up, after the inherited initialiser.
    void setUpAdapter(const Ref<NSDictionary>& description);
    // Starts the client: at once, or once its network's session (RevMob) has started; a session that
    // fails is a failed load.
    void startClient(const std::function<void()>& load);
    // Does the action for the event; every kind calls it for its client's callbacks.
    virtual void perform(KNetworkAdvertAction action, const Ref<NSError>& error);
    bool preventsLeaving() const { return preventLeaving_; }

  private:
    KAdvert& advert();
    const KAdvert& advert() const;
    bool preventLeaving_ = false;
};

class KNetworkViewAdvert : public KViewAdvert, public KNetworkAdvertAdapter {
    K_CLASS(KNetworkViewAdvert, KViewAdvert)

    void initWithDictionary(const Ref<NSDictionary>& dictionary) override;
    const KNetworkAdvertKind& networkKind() const override;
    // The view (the client's banner view, or a container holding it), the client made and loading.
    void loadView() override;
    // The client's banner; nil until the view is made (and, for RevMob, its session has started).
    const Ref<AdNetworkBanner>& banner() const { return banner_; }
    void adNetworkAdDidReceiveEvent(const Ref<AdNetworkAd>& ad, AdNetworkEvent event, const Ref<NSError>& error) override;

  protected:
    KNetworkViewAdvert() = default;
    void perform(KNetworkAdvertAction action, const Ref<NSError>& error) override;
    // The banner's size; AdMob's comes from its "adSize".
    virtual bool bannerSize(CGSize* size) const;

  private:
    void loadBanner();
    Ref<AdNetworkBanner> banner_;
};

class KNetworkInterstitialAdvert : public KModalAdvert, public KNetworkAdvertAdapter {
    K_CLASS(KNetworkInterstitialAdvert, KModalAdvert)

    void initWithDictionary(const Ref<NSDictionary>& dictionary) override;
    const KNetworkAdvertKind& networkKind() const override;
    // The client's interstitial, made and loading on first request; RevMob asserts "RevMob session not
    // yet started" before its session exists.
    Ref<AdNetworkInterstitial> interstitialAd();
    // The interstitial, once the network's session has started where it needs one.
    void prepareToPresent() override;
    // Asserts "Not loaded, cannot present"; the client presents it over the containing controller (or
    // the key window's root controller). The animated flag is not passed on.
    void present(bool animated) override;
    // Network interstitials are closed by the person: nothing.
    void dismiss(bool animated) override;
    void adNetworkAdDidReceiveEvent(const Ref<AdNetworkAd>& ad, AdNetworkEvent event, const Ref<NSError>& error) override;

  protected:
    KNetworkInterstitialAdvert() = default;
    // The controller the interstitial is presented over.
    Ref<UIViewController> presentingController() const;

  private:
    Ref<AdNetworkInterstitial> interstitialAd_;
};
