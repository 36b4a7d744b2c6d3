/*
 * Builds the blank launch interface's controller with no interface file and ties it back to its
 * component.
 */
#include "Kestrel/AppFramework/View/UI/Components/KAFViewUILaunchBlankViewController.h"

#include "Kestrel/AppFramework/View/UI/Components/KAFViewUILaunchBlank.h"

K_DEFINE_CLASS(KAFViewUILaunchBlankViewController)

Ref<KAFViewUILaunchBlankViewController> KAFViewUILaunchBlankViewController::controllerWithUILaunchComponent(
    const Ref<KAFViewUILaunchBlank>& component) {
    auto controller = make<KAFViewUILaunchBlankViewController>();
    controller->initWithUILaunchComponent(component);
    return controller;
}

void KAFViewUILaunchBlankViewController::initWithUILaunchComponent(const Ref<KAFViewUILaunchBlank>& component) {
    initWithNibName(nullptr, nullptr);
    // Held weakly, so the controller never keeps its component alive; UILaunchComponent() answers
    // nil once the component is gone.
    UILaunchComponent_ = component;
}
