#pragma once
// The navigation controller in which the application's screens live: the main user interface of the
// framework makes it ("KAF.context.components.view.UI.main.viewController.class" names it), and it
// becomes the window's root view controller when the main interface shows. It keeps the interface that
// made it and shows its toolbar; the screens it chains join it with the application's screens.

#include "Kestrel/AppFramework/View/KAFViewBasicNavigationController.h"
#include "Kestrel/AppFramework/View/UI/Components/KAFViewUIMainBasicViewController.h"

class AppViewUIMainNavigationController : public KAFViewBasicNavigationController,
                                          public KAFViewUIMainBasicViewController {
    K_CLASS(AppViewUIMainNavigationController, KAFViewBasicNavigationController)

    // Without an interface file; keeps the component without owning it.
    void initWithMainUIComponent(const Ref<KAFViewUIComponent>& component) override;
    Ref<KAFViewUIComponent> mainUIComponent() const { return mainUIComponent_.lock(); }

protected:
    AppViewUIMainNavigationController() = default;

private:
    Weak<KAFViewUIComponent> mainUIComponent_;
};
