#include "App/View/AppViewUIMainNavigationController.h"

K_DEFINE_CLASS(AppViewUIMainNavigationController)

void AppViewUIMainNavigationController::initWithMainUIComponent(const Ref<KAFViewUIComponent>& component) {
    initWithNibName(nullptr, nullptr);
    mainUIComponent_ = component;
    setToolbarHidden(false);
}
