#pragma once
// The controller of the basic launch user interface: on a black view, a square image in the centre
// (0.7375 of the screen's smaller side, from "KAF.context.components.view.UI.launch.viewController.
// centerImageView.image") and, 20 points under it, a centred line of white bold text with a faint white
// shadow ("...informationLabel.text"). While the interface rotates the text is hidden; afterwards it is
// placed again and shown on a tablet, and on a phone only in the portrait orientations.

#include "Kestrel/AppFramework/View/KAFViewBasicViewController.h"
#include "Platform/UIKit/UIKitFwd.h"

class KAFViewUILaunchBasic;

class KAFViewUILaunchBasicViewController : public KAFViewBasicViewController {
    K_CLASS(KAFViewUILaunchBasicViewController, KAFViewBasicViewController)
    static Ref<KAFViewUILaunchBasicViewController> controllerWithUILaunchComponent(
        const Ref<KAFViewUILaunchBasic>& component);
    // Without an interface file; keeps the component without owning it.
    void initWithUILaunchComponent(const Ref<KAFViewUILaunchBasic>& component);

    Ref<KAFViewUILaunchBasic> UILaunchComponent() const { return UILaunchComponent_.lock(); }
    // Made on first use.
    const Ref<UIImageView>& centerImageView();
    const Ref<UILabel>& informationLabel();

    void loadView() override;
    void willRotateToInterfaceOrientation(UIInterfaceOrientation orientation, NSTimeInterval duration) override;
    void didRotateFromInterfaceOrientation(UIInterfaceOrientation orientation) override;

protected:
    KAFViewUILaunchBasicViewController() = default;

private:
    // The label's frame: under the centre image, as wide as the view.
    CGRect informationLabelFrame();

    Weak<KAFViewUILaunchBasic> UILaunchComponent_;
    Ref<UIImageView> centerImageView_;
    Ref<UILabel> informationLabel_;
};
