// The result screen's way back: "Try again" shows the after-result advert when one has loaded, and the
// screen goes back when it is dismissed, or at once without it.
#include "App/View/AppViewUIResultViewController.h"

#include "App/View/AppViewUIMainNavigationController.h"
#include "Kestrel/Advert/KModalAdvert.h"
#include "Kestrel/AppFramework/AdvertManager/KAFAdvertManager.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSTimer.h"

void AppViewUIResultViewController::restartButtonItemAction() {
    if (restarting_) return;
    restarting_ = true;
    if (!afterResultAdvert_ || !afterResultAdvert_->didFinishLoadingFirstTime()) {
        goBack();
        return;
    }
    Ref<KModalAdvert> advert = afterResultAdvert_;
    advert->present(true);
    if (advertPresenting_ || wentBack_) return;
    // A loaded advert that does not begin to present (one that failed after its load, or that its
    // network refuses) would never be dismissed: the screen goes back without it after a short wait.
    Weak<AppViewUIResultViewController> weak = weakSelf<AppViewUIResultViewController>();
    presentTimeoutTimer_ =
        NSTimer::scheduledTimerWithTimeInterval(kPresentTimeout, false, [weak](const Ref<NSTimer>&) {
            auto me = weak.lock();
            if (!me) return;
            me->presentTimeoutTimer_ = nullptr;
            if (me->advertPresenting_) return;
            KAFLogMessage(me.get(), ns("The after-result advert did not present: back without it"),
                          NSArray::array(), ns(4));
            me->goBack();
        });
}

Ref<NSString> AppViewUIResultViewController::advertLocation() {
    return ns("result");
}

void AppViewUIResultViewController::advertManagerAdvertsRequestDidFinishLoading(
    const Ref<NSNotification>& notification) {
    KAFViewTopAndBottomAdvertsViewController::advertManagerAdvertsRequestDidFinishLoading(notification);
    // The screen and its base both ask for the plan when it appears: one after-result advert serves.
    if (afterResultAdvert_) return;
    const Ref<KAFContext>& context = KAFContext::existingSharedContext();
    Ref<KAFAdvertManager> manager = context ? context->advertManager() : nullptr;
    if (!manager) return;
    Ref<NSString> location = NSString::stringWithFormat("mainUI.%@.afterResult", advertLocation());
    Ref<KAdvert> advert =
        manager->newAdvertForLocationContainingViewController(location, navigationController());
    afterResultAdvert_ = as<KModalAdvert>(advert);
    if (advert && !afterResultAdvert_) {
        KAFLogMessage(
            this, NSString::stringWithFormat("The advert of %@ is not a modal advert: not shown", location),
            NSArray::array(), ns(4));
    }
    if (!afterResultAdvert_) return;
    Ref<NSNotificationCenter> center = afterResultAdvert_->notificationCenter();
    auto me = self<AppViewUIResultViewController>();
    center->addObserver(me, &AppViewUIResultViewController::afterResultAdvertWillPresent,
                        KModalAdvertWillPresentNotification, afterResultAdvert_);
    center->addObserver(me, &AppViewUIResultViewController::afterResultAdvertDidDismiss,
                        KModalAdvertDidDismissNotification, afterResultAdvert_);
    afterResultAdvert_->prepareToPresent();
}

void AppViewUIResultViewController::afterResultAdvertWillPresent(const Ref<NSNotification>&) {
    advertPresenting_ = true;
}

void AppViewUIResultViewController::afterResultAdvertDidDismiss(const Ref<NSNotification>&) {
    // A dismissal that "Try again" did not ask for (an advert that unloads by itself) leaves the user
    // reading the mood.
    if (!restarting_) return;
    stopObservingAdvert();
    goBack();
}

void AppViewUIResultViewController::stopObservingAdvert() {
    if (afterResultAdvert_) afterResultAdvert_->notificationCenter()->removeObserver(this);
}

void AppViewUIResultViewController::goBack() {
    if (wentBack_) return;
    wentBack_ = true;
    if (presentTimeoutTimer_) presentTimeoutTimer_->invalidate();
    presentTimeoutTimer_ = nullptr;
    stopObservingAdvert();
    if (auto navigation = as<AppViewUIMainNavigationController>(navigationController())) {
        navigation->pushNextViewController(self<UIViewController>(), true);
    }
}
