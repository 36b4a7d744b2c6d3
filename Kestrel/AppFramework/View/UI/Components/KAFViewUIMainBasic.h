#pragma once
// The basic main user interface: its view controller is of the class named by
// "KAF.context.components.view.UI.main.viewController.class" (a class name, or a dictionary from device
// kind, "0" phone and "1" tablet, to a class name), a registered view controller class that answers
// KAFViewUIMainBasicViewController; any other value fails the assertion "KAF.context.components.view.UI.
// main.viewController.class must specify a valid class, %@ given". It shows with the animation described
// at "KAF.context.components.view.UI.main.showAnimation", acting on the controller's view.

#include "Kestrel/AppFramework/View/UI/Components/KAFViewUIComponent.h"

class KAFViewUIMainBasic : public KAFViewUIComponent {
    K_CLASS(KAFViewUIMainBasic, KAFViewUIComponent)

protected:
    KAFViewUIMainBasic() = default;
    Ref<UIViewController> loadViewController() override;
    Ref<KAnimation> loadShowAnimation() override;
};
