// An interstitial client: the creative presented full screen over a controller until the person closes it.
#include <utility>

#include "Platform/AdNetworks/AdNetwork.h"
#include "Platform/UIKit/UIImageView.h"
#include "Platform/UIKit/UIKitLog.h"
#include "Platform/UIKit/UIViewController.h"

K_DEFINE_CLASS(AdNetworkInterstitial)

Ref<AdNetworkInterstitial> AdNetworkInterstitial::interstitialWithKind(AdNetworkKind kind) {
    // No view is made; the creative decodes for the main screen's bounds, the base size.
    auto interstitial = make<AdNetworkInterstitial>();
    interstitial->initWithKind(kind, AdNetworkFamily::Interstitial);
    return interstitial;
}

bool AdNetworkInterstitial::presentFromViewController(const Ref<UIViewController>& controller) {
    const char* title = adNetworkTraits(kind()).title;
    // Each refusal is logged and returns false without reporting any event.
    if (!isLoaded() || unloaded_ || presented_ || !controller) {
        UIKitLog("%s: the interstitial cannot be presented (%s)", title,
                 !isLoaded() ? "not loaded" : unloaded_ ? "unloaded" : presented_ ? "already presented" : "no controller");
        return false;
    }
    // WillPresent comes before the screen is built, and DidPresent after presentViewController
    // returns; networks without those names drop them in report.
    report(AdNetworkEvent::WillPresent);
    auto screen = UIViewController::controller();
    auto view = UIImageView::imageViewWithImage(image());
    screen->setView(view);
    // presented_ is set before presenting; it is what blocks a second presentation and what lets
    // close work.
    presented_ = screen;
    controller->presentViewController(screen, false);
    report(AdNetworkEvent::DidPresent);
    return true;
}

void AdNetworkInterstitial::close() {
    if (!presented_) return;
    report(AdNetworkEvent::WillDismiss);
    Ref<UIViewController> screen = std::exchange(presented_, nullptr);
    // The dismissal goes through the controller that presented the screen, unanimated; a screen no
    // longer presented is only forgotten.
    if (auto presenting = screen->presentingViewController()) presenting->dismissViewControllerAnimated(false);
    report(AdNetworkEvent::DidDismiss);
    // A network that unloads its interstitials shows each once.
    if (adNetworkCallbackName(kind(), family(), AdNetworkEvent::DidUnload)) unload();
}

void AdNetworkInterstitial::unload() {
    // Repeat calls report nothing; once the flag is set, presentFromViewController refuses.
    if (unloaded_) return;
    unloaded_ = true;
    report(AdNetworkEvent::DidUnload);
}
