#pragma once
// A view that hosts an iAd banner (the client's banner view): the banner lies at the view's origin, and
// at each layout the view takes, at its own origin, the size that the banner answers for the view's
// bounds, and gives the banner that size too. The banner is held by the view's subviews, not by this
// reference. The network adapters do not use it: it is for a screen that places an iAd banner itself.
// Main thread only.

#include "Platform/UIKit/UIView.h"

class KIAdViewAdvertView : public UIView {
    K_CLASS(KIAdViewAdvertView, UIView)
    static Ref<KIAdViewAdvertView> advertViewWithFrame(CGRect frame);
    void initWithFrame(CGRect frame) override;
    // Flexible width and height.
    void setupKIAdViewAdvertView();

    void layoutSubviews() override;
    // Keeps the banner, sizes it to the view's size at the origin and adds it as a subview.
    void addAdBannerView(const Ref<UIView>& adBannerView);
    Ref<UIView> adBannerView() const { return adBannerView_.lock(); }

  protected:
    KIAdViewAdvertView() = default;

  private:
    Weak<UIView> adBannerView_;
};
