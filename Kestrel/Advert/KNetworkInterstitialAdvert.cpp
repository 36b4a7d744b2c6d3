// The advertising networks' interstitials: a modal advert that the client loads and presents.

#include "Kestrel/Advert/KNetworkAdvert.h"

#include <string>

#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

K_DEFINE_CLASS(KNetworkInterstitialAdvert)

// --- Interstitials -------------------------------------------------------------------------------------

void KNetworkInterstitialAdvert::initWithDictionary(const Ref<NSDictionary>& dictionary) {
    // The modal set-up runs first, then the adapter is set up from the same dictionary.
    KModalAdvert::initWithDictionary(dictionary);
    setUpAdapter(dictionary);
}

const KNetworkAdvertKind& KNetworkInterstitialAdvert::networkKind() const {
    // Each concrete class gets its row from K_NETWORK_ADVERT_DEFINE, so reaching this one raises.
    KAbstractMethodException::exceptionWithMethod("networkKind", classObject(), this, nullptr).raise();
}

// The interstitial is made and loaded once, then cached, so loading starts only on the first call.
// Networks whose traits need a session must have one started by then (asserted).
Ref<AdNetworkInterstitial> KNetworkInterstitialAdvert::interstitialAd() {
    if (interstitialAd_) return interstitialAd_;
    const KNetworkAdvertKind& kind = networkKind();
    const AdNetworkTraits& traits = adNetworkTraits(kind.network);
    K_ASSERT(!traits.needsSession || AdNetworks::hasSession(kind.network),
             std::string(traits.title) + " session not yet started");
    interstitialAd_ = AdNetworkInterstitial::interstitialWithKind(kind.network);
    interstitialAd_->setAdUnitID(adUnitID());
    interstitialAd_->setTargeting(targeting(AdNetworkFamily::Interstitial));
    // The advert is its own ad's delegate, so network events come back through
    // adNetworkAdDidReceiveEvent.
    interstitialAd_->setDelegate(std::static_pointer_cast<AdNetworkAdDelegate>(self<KNetworkInterstitialAdvert>()));
    interstitialAd_->loadAd();
    // Only kinds whose row says so report the start of loading, and they report it after loadAd.
    if (kind.reportsStart) didStartLoading();
    return interstitialAd_;
}

// Making the interstitial waits until the client has started. The weak capture means an advert
// released meanwhile is neither kept alive nor touched.
void KNetworkInterstitialAdvert::prepareToPresent() {
    Weak<KNetworkInterstitialAdvert> weak = weakSelf<KNetworkInterstitialAdvert>();
    startClient([weak] {
        if (Ref<KNetworkInterstitialAdvert> me = weak.lock()) me->interstitialAd();
    });
}

// The advert's own containing controller wins; otherwise the key window's root controller is used,
// or nil when there is no key window.
Ref<UIViewController> KNetworkInterstitialAdvert::presentingController() const {
    if (Ref<UIViewController> controller = containingViewController()) return controller;
    Ref<UIWindow> window = UIApplication::sharedApplication()->keyWindow();
    return window ? window->rootViewController() : nullptr;
}

void KNetworkInterstitialAdvert::present(bool) {
    K_ASSERT(didFinishLoadingFirstTime(), "Not loaded, cannot present");
    // If no interstitial has been made, nothing is shown.
    if (interstitialAd_) interstitialAd_->presentFromViewController(presentingController());
}

void KNetworkInterstitialAdvert::dismiss(bool) {}

void KNetworkInterstitialAdvert::adNetworkAdDidReceiveEvent(const Ref<AdNetworkAd>&, AdNetworkEvent event,
                                                            const Ref<NSError>& error) {
    // The event's number indexes the row's actions. For example, AdMob's "did present" (column 3)
    // is Ignore, so nothing happens for it.
    perform(networkKind().actions[int(event)], error);
}
