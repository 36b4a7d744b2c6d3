#pragma once
// The navigation controller in which the application's screens live: the main user interface of the
// framework makes it ("KAF.context.components.view.UI.main.viewController.class" names it), and it
// becomes the window's root view controller when the main interface shows. It chains the screens: the
// scan screen first, then the voice-record screen when the device has an audio input (else the result
// screen at once), then the result screen, and from there back to the first scan screen, which stays
// the root and is reused.

#include "Kestrel/AppFramework/View/KAFViewBasicNavigationController.h"
#include "Kestrel/AppFramework/View/UI/Components/KAFViewUIMainBasicViewController.h"

class AppViewUIMainNavigationController : public KAFViewBasicNavigationController,
                                          public KAFViewUIMainBasicViewController {
    K_CLASS(AppViewUIMainNavigationController, KAFViewBasicNavigationController)

    // Without an interface file; keeps the component without owning it, shows the toolbar, turns the
    // scan sound's file name into its path in the bundle and pushes the scan screen.
    void initWithMainUIComponent(const Ref<KAFViewUIComponent>& component) override;
    Ref<KAFViewUIComponent> mainUIComponent() const { return mainUIComponent_.lock(); }

    // Every bar of the application green, every bar button black.
    void viewDidLoad() override;

    // The screen that follows the one that has finished (nil at the start), pushed with the upgrade and
    // other-applications buttons; after the result screen, back to the root.
    void pushNextViewController(const Ref<UIViewController>& current, bool animated);

  protected:
    AppViewUIMainNavigationController() = default;

  private:
    Weak<KAFViewUIComponent> mainUIComponent_;
};
