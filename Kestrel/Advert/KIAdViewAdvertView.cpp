/*
 * Hosts a banner view through a weak reference and resizes itself to the banner's preferred size
 * on each layout.
 */
#include "Kestrel/Advert/KIAdViewAdvertView.h"

#include "Platform/Foundation/NSObject.h"

K_DEFINE_CLASS(KIAdViewAdvertView)

Ref<KIAdViewAdvertView> KIAdViewAdvertView::advertViewWithFrame(CGRect frame) {
    auto view = make<KIAdViewAdvertView>();
    view->initWithFrame(frame);
    return view;
}

void KIAdViewAdvertView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    setupKIAdViewAdvertView();
}

void KIAdViewAdvertView::setupKIAdViewAdvertView() {
    setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
}

void KIAdViewAdvertView::layoutSubviews() {
    UIView::layoutSubviews();
    Ref<UIView> banner = adBannerView();
    if (!banner) return;
    // Example: bounds of 320×100 and a banner that answers 320×50 make this view 320×50 at its own
    // origin. The banner then fills it from 0,0.
    CGSize size = banner->sizeThatFits(bounds().size);
    setFrame(CGRectMake(frame().origin.x, frame().origin.y, size.width, size.height));
    banner->setFrame(CGRectMake(0, 0, size.width, size.height));
}

void KIAdViewAdvertView::addAdBannerView(const Ref<UIView>& adBannerView) {
    adBannerView_ = adBannerView;
    // A nil banner only clears the reference; any banner already added stays among the subviews.
    if (!adBannerView) return;
    // Until the next layout, the banner takes the whole current frame.
    adBannerView->setFrame(CGRectMake(0, 0, frame().size.width, frame().size.height));
    addSubview(adBannerView);
}
