#pragma once
// A launch user interface that shows nothing but an empty controller, with the default animations.

#include "Kestrel/AppFramework/View/UI/Components/KAFViewUIComponent.h"

class KAFViewUILaunchBlank : public KAFViewUIComponent {
    K_CLASS(KAFViewUILaunchBlank, KAFViewUIComponent)

protected:
    KAFViewUILaunchBlank() = default;
    Ref<UIViewController> loadViewController() override;
};
