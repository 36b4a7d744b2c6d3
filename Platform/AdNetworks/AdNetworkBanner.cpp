// A banner client: an image view that shows the creative.
#include "Platform/AdNetworks/AdNetwork.h"
#include "Platform/UIKit/UIImageView.h"

K_DEFINE_CLASS(AdNetworkBanner)

Ref<AdNetworkBanner> AdNetworkBanner::bannerWithKind(AdNetworkKind kind, CGRect frame) {
    // The view is made here, and creativeViewSize reads its bounds, so a 320×50 frame makes the
    // creative decode for 320×50 points at the screen's scale.
    auto banner = make<AdNetworkBanner>();
    banner->initWithKind(kind, AdNetworkFamily::Banner);
    banner->view_ = UIImageView::imageViewWithFrame(frame);
    return banner;
}

void AdNetworkBanner::creativeDidLoad() { view_->setImage(image()); }

CGSize AdNetworkBanner::creativeViewSize() const { return view_->bounds().size; }
