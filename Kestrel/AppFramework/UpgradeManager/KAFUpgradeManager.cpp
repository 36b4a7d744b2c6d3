/*
 * Runs the configured upgrade action when either button is pressed. The buttons are made on first
 * request from configuration key paths. Their actions are registered by selector name in the
 * class's method table, and both call upgradeAction, which reads the action name from the
 * configuration and dispatches on it. For "showStoreProduct", initWithContext starts loading the
 * product sheet, and the load's result is kept in storeProductViewControllerLoadProductResult_. A
 * press presents the sheet only when that result is true and a root controller exists; otherwise
 * it builds the store web page's URL and sends it through openLink. Closing the sheet drops the
 * controller and starts a new load.
 */
#include "Kestrel/AppFramework/UpgradeManager/KAFUpgradeManager.h"

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFComponentButtons.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/Categories/UIApplication+UIApplicationEnhancements.h"
#include "Kestrel/Dictionary/KOutsideDescription.h"
#include "Kestrel/View/Misc/KSegmentedControlButton.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIBarButtonItem.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"

K_DEFINE_CLASS(KAFUpgradeManager)

const Ref<NSString> KAFStoreWebHost = ns("apps.apple.com");

namespace {
const Ref<NSString> kActionKeyPath = ns("KAF.context.components.upgradeManager.upgrade.action");
const Ref<NSString> kURLKeyPath = ns("KAF.context.components.upgradeManager.upgrade.info.URL");
const Ref<NSString> kParametersKeyPath = ns("KAF.context.components.upgradeManager.upgrade.info.storeProductParameters");
const Ref<NSString> kUpgradeBarButtonItemKeyPath = ns("KAF.context.components.upgradeManager.barButtonItem");
const Ref<NSString> kUpgradeSegmentedControlButtonKeyPath = ns("KAF.context.components.upgradeManager.segmentedControlButton");

// Adapts a no-argument member function to the method-table signature. The receiver is cast to
// KAFUpgradeManager without a check, the argument is ignored and nil is answered, so each button
// action needs only one template instance.
template <void (KAFUpgradeManager::*method)()>
Id action(NSObject& receiver, const Id&) {
    (static_cast<KAFUpgradeManager&>(receiver).*method)();
    return nullptr;
}
}  // namespace

// Registers the two button actions under their selector names; both lead to upgradeAction.
void KAFUpgradeManager::registerMethods() {
    classObject()->addMethod("barButtonItemAction", &action<&KAFUpgradeManager::barButtonItemAction>);
    classObject()->addMethod("segmentedControlButtonTouchUpInsideEvent",
                             &action<&KAFUpgradeManager::segmentedControlButtonTouchUpInsideEvent>);
}

void KAFUpgradeManager::initWithContext(const Ref<KAFContext>& context) {
    KAFContextComponent::initWithContext(context);
    // The sheet is preloaded only when the action is "showStoreProduct" at this point. If the
    // setting changes later, no load is started, and presses open the web page until a later load
    // succeeds.
    auto name = as<NSString>(upgradeActionName());
    if (name && name->isEqualToString("showStoreProduct")) loadStoreProductViewController();
}

Ref<UIBarButtonItem> KAFUpgradeManager::barButtonItem() {
    // Made once from the configuration under its key path, then cached, so later calls answer the
    // same item.
    if (!barButtonItem_) barButtonItem_ = KAFComponentBarButtonItem(*this, kUpgradeBarButtonItemKeyPath);
    return barButtonItem_;
}

Ref<KSegmentedControlButton> KAFUpgradeManager::segmentedControlButton() {
    if (!segmentedControlButton_) {
        segmentedControlButton_ = KAFComponentSegmentedControlButton(*this, kUpgradeSegmentedControlButtonKeyPath);
    }
    return segmentedControlButton_;
}

Ref<SKStoreProductViewController> KAFUpgradeManager::storeProductViewController() {
    if (!storeProductViewController_) {
        // Created on first request with this manager as its delegate, so
        // productViewControllerDidFinish reaches it. It is reset to nil there, so the next request
        // builds a new controller.
        storeProductViewController_ = SKStoreProductViewController::controller();
        storeProductViewController_->setDelegate(weakSelf<KAFUpgradeManager>());
    }
    return storeProductViewController_;
}

Id KAFUpgradeManager::upgradeActionName() {
    Ref<KAFContext> ctx = context();
    // Nil once the context is gone. Callers cast the result with as<NSString>, so a setting that
    // is not text acts like no action at all.
    return ctx ? ctx->config()->settingForKeyPath(kActionKeyPath) : nullptr;
}

void KAFUpgradeManager::upgradeAction() {
    auto name = as<NSString>(upgradeActionName());
    // A missing name, and any name other than "openURL" and "showStoreProduct", does nothing.
    if (!name) return;
    if (name->isEqualToString("openURL")) return upgradeActionOpenURL();
    if (name->isEqualToString("showStoreProduct")) upgradeActionShowStoreProduct();
}

// The configuration that names the link may have been merged from the server's: the link leaves the
// application only when outside input may open it (http, https or the application's own schemes).
void KAFUpgradeManager::openLink(const Id& link) {
    Ref<KAFContext> ctx = context();
    if (!ctx) return;
    // A nil URL means the link may not leave the application; that case is logged instead of being
    // dropped silently.
    Ref<NSURL> url = KOutsideLinkURL(link, ctx->mainBundle());
    if (!url) {
        KAFLogMessage(this,
                      ns("The upgrade link is not opened: only http, https and the application's own links leave "
                         "the application"),
                      NSArray::array(), ns(3));
        return;
    }
    // Both checks must pass: an allowed link that the application cannot open is dropped without a
    // log.
    if (ctx->sharedApplication()->canOpenURL(url)) openURLQuitApplication(ctx->sharedApplication(), url, false);
}

void KAFUpgradeManager::upgradeActionOpenURL() {
    Ref<KAFContext> ctx = context();
    if (!ctx) return;
    // The URL is read only when the key exists, so a missing key passes nil to openLink.
    openLink(ctx->config()->hasObjectForKeyPath(kURLKeyPath) ? ctx->config()->objectForKeyPath(kURLKeyPath) : nullptr);
}

Ref<UIViewController> KAFUpgradeManager::keyWindowRootViewController() const {
    Ref<KAFContext> ctx = context();
    Ref<UIWindow> window = ctx ? ctx->sharedApplication()->keyWindow() : nullptr;
    return window ? window->rootViewController() : nullptr;
}

void KAFUpgradeManager::upgradeActionShowStoreProduct() {
    Ref<KAFContext> ctx = context();
    if (!ctx) return;
    Ref<UIViewController> root = keyWindowRootViewController();
    // The loaded sheet is presented only when the load succeeded and a root controller can present
    // it. Without a root controller, the web page is the fallback even after a successful load.
    if (storeProductViewControllerLoadProductResult_ && root) {
        root->presentViewController(storeProductViewController(), true, nullptr);
        return;
    }
    auto parameters = as<NSDictionary>(ctx->config()->settingForKeyPath(kParametersKeyPath));
    // A missing parameters dictionary or a missing key leaves item nil, which gives identifier 0
    // below.
    Id item = parameters ? parameters->objectForKey("itunesItemIdentifier") : nullptr;
    // The item's integer value, as the sheet loads it: the page's address never carries the text of another
    // value that the configuration holds there.
    auto number = as<NSNumber>(item);
    auto text = as<NSString>(item);
    long long identifier = number ? number->longLongValue() : text ? text->longLongValue() : 0;
    if (identifier <= 0) {
        KAFLogMessage(this, ns("The store's page is not opened: the item identifier is no positive number"),
                      NSArray::array(), ns(3));
        return;
    }
    // The built page still passes through openLink, so it meets the same outside-link rule and
    // can-open check as a configured URL.
    openLink(NSURL::URLWithString(NSString::stringWithFormat("https://%@/app/id%lld", KAFStoreWebHost, identifier)));
}

void KAFUpgradeManager::loadStoreProductViewController() {
    Ref<KAFContext> ctx = context();
    if (!ctx) return;
    // A setting that is not a dictionary becomes nil before it is turned into product parameters.
    auto described = as<NSDictionary>(ctx->config()->settingForKeyPath(kParametersKeyPath));
    Ref<NSDictionary> parameters = SKStoreProductParametersWithDescription(described);
    Weak<KAFUpgradeManager> weak = weakSelf<KAFUpgradeManager>();
    // The completion writes through a weak reference, so a pending load does not keep the manager
    // alive. A failed load leaves the flag false, so presses keep opening the web page.
    storeProductViewController()->loadProductWithParameters(parameters, [weak](bool result, const Ref<NSError>&) {
        if (auto me = weak.lock()) me->storeProductViewControllerLoadProductResult_ = result;
    });
}

void KAFUpgradeManager::productViewControllerDidFinish(const Ref<SKStoreProductViewController>&) {
    KAFLogMethodCall(this, "productViewControllerDidFinish:");
    Ref<UIViewController> root = keyWindowRootViewController();
    Weak<KAFUpgradeManager> weak = weakSelf<KAFUpgradeManager>();
    // Runs after the dismissal animation when there is a root controller, so the controller is not
    // dropped while it is still on screen. Without a root controller it runs at once.
    auto reload = [weak] {
        auto me = weak.lock();
        if (!me) return;
        // The next press shows a fresh sheet.
        me->storeProductViewController_ = nullptr;
        me->storeProductViewControllerLoadProductResult_ = false;
        me->loadStoreProductViewController();
    };
    if (root) {
        root->dismissViewControllerAnimated(true, reload);
    } else {
        reload();
    }
}

// Both buttons run the same configured action.
void KAFUpgradeManager::barButtonItemAction() { upgradeAction(); }
void KAFUpgradeManager::segmentedControlButtonTouchUpInsideEvent() { upgradeAction(); }
