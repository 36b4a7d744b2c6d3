#pragma once
// The base of the framework's and the application's navigation controllers (see KAFViewBasicController).

#include "Kestrel/AppFramework/View/KAFViewBasicController.h"

class KAFViewBasicNavigationController : public KAFViewBasicController<KEnhancedUINavigationController> {
    K_CLASS(KAFViewBasicNavigationController, KEnhancedUINavigationController)

protected:
    KAFViewBasicNavigationController() = default;
};
