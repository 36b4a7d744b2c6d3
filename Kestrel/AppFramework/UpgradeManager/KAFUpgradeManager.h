#pragma once
// The upgrade manager ("upgradeManager"): the upgrade button of every screen (a bar button item and a
// segmented-control button, made on first request from the configuration). A press runs the configured
// action, "KAF.context.components.upgradeManager.upgrade.action": "openURL" opens the configured URL,
// "showStoreProduct" shows the store's product sheet of the configured item (loaded when the component
// is made, and again after each close), or, while no sheet has loaded, opens the item's store web page.
// Any other action does nothing. The configuration may have been merged from the server's, so either
// link opens only when outside input may open it (KOutsideLinkURL); another is logged and left.

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/StoreKit/SKStoreProductViewController.h"
#include "Platform/UIKit/UIKitFwd.h"

class KSegmentedControlButton;

// The host of the store's web pages ("https://<host>/app/id<item>").
extern const Ref<NSString> KAFStoreWebHost;

class KAFUpgradeManager : public KAFContextComponent, public SKStoreProductViewControllerDelegate {
    K_CLASS(KAFUpgradeManager, KAFContextComponent)

    static Ref<NSString> componentName() { return ns("upgradeManager"); }
    // The button actions in the class's method table.
    static void registerMethods();

    void initWithContext(const Ref<KAFContext>& context) override;

    Ref<UIBarButtonItem> barButtonItem();
    Ref<KSegmentedControlButton> segmentedControlButton();
    Ref<SKStoreProductViewController> storeProductViewController();
    bool storeProductViewControllerLoadProductResult() const { return storeProductViewControllerLoadProductResult_; }

    void upgradeAction();
    Id upgradeActionName();
    void upgradeActionOpenURL();
    void upgradeActionShowStoreProduct();
    void loadStoreProductViewController();
    void productViewControllerDidFinish(const Ref<SKStoreProductViewController>& controller) override;
    void barButtonItemAction();
    void segmentedControlButtonTouchUpInsideEvent();

protected:
    KAFUpgradeManager() = default;

private:
    Ref<UIViewController> keyWindowRootViewController() const;
    // Opens the link (a URL, or text as a URL setting reads it) when outside input may open it and the
    // application can.
    void openLink(const Id& link);

    Ref<UIBarButtonItem> barButtonItem_;
    Ref<KSegmentedControlButton> segmentedControlButton_;
    Ref<SKStoreProductViewController> storeProductViewController_;
    bool storeProductViewControllerLoadProductResult_ = false;
};
