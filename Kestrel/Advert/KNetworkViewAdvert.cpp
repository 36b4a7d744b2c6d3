// The advertising networks' banners: a view advert whose view is the client's banner, or a container
// that shows it once loaded.

#include "Kestrel/Advert/KNetworkAdvert.h"

#include <string>

#include "Kestrel/Advert/KViewAdvertSettings.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIImageView.h"

K_DEFINE_CLASS(KNetworkViewAdvert)

// --- Banners -------------------------------------------------------------------------------------------

void KNetworkViewAdvert::initWithDictionary(const Ref<NSDictionary>& dictionary) {
    // The view advert set-up runs first, then the adapter is set up from the same dictionary.
    KViewAdvert::initWithDictionary(dictionary);
    setUpAdapter(dictionary);
}

const KNetworkAdvertKind& KNetworkViewAdvert::networkKind() const {
    // Each concrete class gets its row from K_NETWORK_ADVERT_DEFINE, so reaching this one raises.
    KAbstractMethodException::exceptionWithMethod("networkKind", classObject(), this, nullptr).raise();
}

// By default the size is the settings' "advertViewSize", or zero when the settings or the size are
// absent. It always returns true, so only a subclass can send loadView down its failure path.
bool KNetworkViewAdvert::bannerSize(CGSize* size) const {
    Ref<KViewAdvertSettings> settings = viewAdvertSettings();
    *size = settings && settings->advertViewSize() ? settings->advertViewSize()->CGSizeValue() : CGSizeZero;
    return true;
}

// Container kinds get a view of the banner's size at once and show the banner inside it on Finish.
// Other kinds get their view only when loadBanner stores the banner's own view.
void KNetworkViewAdvert::loadView() {
    const KNetworkAdvertKind& kind = networkKind();
    CGSize size = CGSizeZero;
    if (!bannerSize(&size)) {
        // No banner of this size: an empty view, and a failed load once the owner has it.
        setView(UIView::viewWithFrame(CGRectZero));
        Weak<KNetworkViewAdvert> weak = weakSelf<KNetworkViewAdvert>();
        // The failure is posted to the main run loop, so it is reported after loadView and the
        // owner's view() call have returned. The weak capture leaves a released advert alone.
        NSRunLoop::mainRunLoop()->performBlock([weak] {
            if (Ref<KNetworkViewAdvert> me = weak.lock()) {
                me->didFailToLoadWithError(NSError::errorWithDomain(
                    AdNetworkErrorDomain, AdNetworkErrorBadCreative,
                    nsdict({{NSLocalizedDescriptionKey, ns("The banner size is not one the network offers")}})));
            }
        });
        return;
    }
    CGRect frame = CGRectMake(0, 0, size.width, size.height);
    if (kind.container) {
        Ref<UIView> container = UIView::viewWithFrame(frame);
        setView(container);
    }
    Weak<KNetworkViewAdvert> weak = weakSelf<KNetworkViewAdvert>();
    // The banner is made only once the client has started.
    startClient([weak] {
        if (Ref<KNetworkViewAdvert> me = weak.lock()) me->loadBanner();
    });
}

void KNetworkViewAdvert::loadBanner() {
    const KNetworkAdvertKind& kind = networkKind();
    // Each advert makes at most one banner.
    K_ASSERT(!banner_, std::string(adNetworkTraits(kind.network).title) + " banner view already loaded");
    CGSize size = CGSizeZero;
    // The result is not checked again: loadView has already returned early when no size exists.
    bannerSize(&size);
    banner_ = AdNetworkBanner::bannerWithKind(kind.network, CGRectMake(0, 0, size.width, size.height));
    banner_->setAdUnitID(adUnitID());
    banner_->setTargeting(targeting(AdNetworkFamily::Banner));
    banner_->setDelegate(std::static_pointer_cast<AdNetworkAdDelegate>(self<KNetworkViewAdvert>()));
    if (!kind.container) {
        // Without a container, the banner's view is itself the advert's view and resizes with
        // whatever holds it.
        banner_->view()->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        setView(banner_->view());
    }
    banner_->loadAd();
    // Only kinds whose row says so report the start of loading, and they report it after loadAd.
    if (kind.reportsStart) didStartLoading();
}

void KNetworkViewAdvert::adNetworkAdDidReceiveEvent(const Ref<AdNetworkAd>&, AdNetworkEvent event,
                                                    const Ref<NSError>& error) {
    // The event's number indexes the row's actions, the same mapping that interstitials use.
    perform(networkKind().actions[int(event)], error);
}

void KNetworkViewAdvert::perform(KNetworkAdvertAction action, const Ref<NSError>& error) {
    // A banner in a container is shown there, over the container's bounds, before it counts as loaded.
    if (action == KNetworkAdvertAction::Finish && networkKind().container && banner_ && !banner_->view()->superview()) {
        // The superview test means only the first Finish places the banner, and placing it comes
        // before the common handling below.
        Ref<UIView> container = view();
        banner_->view()->setFrame(container->bounds());
        banner_->view()->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
        container->addSubview(banner_->view());
    }
    KNetworkAdvertAdapter::perform(action, error);
}

