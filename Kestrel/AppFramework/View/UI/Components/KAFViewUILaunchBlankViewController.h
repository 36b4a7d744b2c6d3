#pragma once
// The empty controller of the blank launch user interface.

#include "Kestrel/AppFramework/View/KAFViewBasicViewController.h"

class KAFViewUILaunchBlank;

class KAFViewUILaunchBlankViewController : public KAFViewBasicViewController {
    K_CLASS(KAFViewUILaunchBlankViewController, KAFViewBasicViewController)
    static Ref<KAFViewUILaunchBlankViewController> controllerWithUILaunchComponent(
        const Ref<KAFViewUILaunchBlank>& component);
    // Without an interface file; keeps the component without owning it.
    void initWithUILaunchComponent(const Ref<KAFViewUILaunchBlank>& component);
    Ref<KAFViewUILaunchBlank> UILaunchComponent() const { return UILaunchComponent_.lock(); }

protected:
    KAFViewUILaunchBlankViewController() = default;

private:
    Weak<KAFViewUILaunchBlank> UILaunchComponent_;
};
