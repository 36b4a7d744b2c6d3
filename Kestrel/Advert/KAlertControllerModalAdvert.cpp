/*
 * Turns the cleaned alert description into a library alert controller on first request, and
 * reports that as the advert's load. The controller's delegate callbacks are mapped onto the modal
 * advert's present and dismiss events. initWithDictionary stores the description, and
 * alertController builds and caches the controller. prepareToPresent and present both go through
 * alertController. Only a "showStoreProduct" action is handled here.
 */
#include "Kestrel/Advert/KAlertControllerModalAdvert.h"

#include "Kestrel/Advert/KAdvertKindReading.h"
#include "Kestrel/Advert/KAdvertSettings.h"
#include "Kestrel/Dictionary/KOutsideDescription.h"
#include "Kestrel/Misc/KErrorDomain.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(KAlertControllerModalAdvert)

Ref<NSString> KAlertControllerModalAdvert::type() {
    return ns("KAdvertTypeAlertControllerModal");
}

void KAlertControllerModalAdvert::initWithDictionary(const Ref<NSDictionary>& dictionary) {
    KModalAdvert::initWithDictionary(dictionary);
    // The plan's alert is kept as its cleaned copy: its buttons never raise and open only permitted links.
    alertControllerDictionary_ = KCleanedOutsideAlertDescription(KAdvertKindDictionary(dictionary, type()));
}

KAlertControllerModalAdvert::~KAlertControllerModalAdvert() {
    // Clears the delegate so that a controller that outlives the advert calls back into nothing.
    if (alertController_) alertController_->setDelegate({});
}

Ref<KAlertController> KAlertControllerModalAdvert::alertController() {
    // The controller is cached, so later calls return the same controller and report no second
    // load.
    if (alertController_) return alertController_;
    didStartLoading();
    // A nil description skips conversion and fails in the same way as one that converts to
    // nothing.
    Ref<KAlertController> made = alertControllerDictionary_
                                     ? KDictionaryValueConverter::convertValueToValueOfType<KAlertController>(
                                           alertControllerDictionary_, KDictionaryValueTypeKAlertController)
                                     : nullptr;
    // Nothing is cached on failure, so the next request reports a new start and converts again.
    if (!made) {
        didFailToLoadWithError(NSError::errorWithDomain(
            KErrorDomainForClassName("KAlertControllerModalAdvert"), KAlertControllerModalAdvertNoAlertControllerError,
            NSError::userInfoWithDescription(ns("The alert description makes no alert controller"))));
        return nullptr;
    }
    // Cached before didFinishLoading runs, because KModalAdvert::didFinishLoading may call
    // present, which calls back into this method. Without the cache it would load a second time.
    alertController_ = made;
    made->setDelegate(weakSelf<KAlertControllerModalAdvert>());
    storeProductViewController();
    didFinishLoading();
    return made;
}

void KAlertControllerModalAdvert::prepareToPresent() {
    alertController();
}

void KAlertControllerModalAdvert::present(bool animated) {
    K_ASSERT(didFinishLoadingFirstTime(), "Not loaded, cannot present");
    Ref<KAlertController> controller = alertController();
    // The parent is set at each presentation, so the controller shows over whichever screen
    // contains the advert at that moment.
    controller->setParentViewController(containingViewController());
    controller->present(animated);
}

void KAlertControllerModalAdvert::dismiss(bool animated) {
    if (alertController_) alertController_->dismiss(animated);
}

void KAlertControllerModalAdvert::alertControllerWillPresent(const Ref<KAlertController>&) {
    willPresent(true);
}

void KAlertControllerModalAdvert::alertControllerDidPresent(const Ref<KAlertController>&) {
    didPresent(true);
}

bool KAlertControllerModalAdvert::alertControllerCanHandleAction(const Ref<KAlertController>&,
                                                                 const Ref<KAlertAction>& action) {
    Ref<NSDictionary> info = action ? action->userInfo() : nullptr;
    auto name = info ? as<NSString>(info->objectForKey("name")) : nullptr;
    // Example: userInfo {name: "showStoreProduct"} is taken only while the settings give store
    // product parameters. With no parameters, or with any other name, this returns false.
    return name && name->isEqualToString("showStoreProduct") && settings()->storeProductParameters();
}

void KAlertControllerModalAdvert::alertControllerHandleAction(const Ref<KAlertController>& controller,
                                                              const Ref<KAlertAction>& action) {
    // The check is repeated here, so a direct call with any other action does nothing.
    if (alertControllerCanHandleAction(controller, action)) presentStoreProductViewController(true, nullptr);
}

void KAlertControllerModalAdvert::alertControllerWillDismissWithAction(const Ref<KAlertController>&,
                                                                       const Ref<KAlertAction>&) {
    // The controller's dismissal is always reported as animated, whatever the controller did.
    willDismiss(true);
}

void KAlertControllerModalAdvert::alertControllerDidDismissWithAction(const Ref<KAlertController>&,
                                                                      const Ref<KAlertAction>&) {
    didDismiss(true);
}
