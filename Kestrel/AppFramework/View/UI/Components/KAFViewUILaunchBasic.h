#pragma once
// The basic launch user interface: a black screen with the configured image in its centre and a line of
// text under it (KAFViewUILaunchBasicViewController). It shows with the animation described at
// "KAF.context.components.view.UI.launch.showAnimation", acting on the controller's view, and hides with
// "KAF.context.components.view.UI.launch.hideAnimation", acting on the centre image; the text hides
// first.

#include "Kestrel/AppFramework/View/UI/Components/KAFViewUIComponent.h"

class KAFViewUILaunchBasic : public KAFViewUIComponent {
    K_CLASS(KAFViewUILaunchBasic, KAFViewUIComponent)

    // Hides the information label, then announces the step.
    void willHide() override;

protected:
    KAFViewUILaunchBasic() = default;
    Ref<UIViewController> loadViewController() override;
    Ref<KAnimation> loadShowAnimation() override;
    Ref<KAnimation> loadHideAnimation() override;
};
