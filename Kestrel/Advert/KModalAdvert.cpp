/*
 * Drives the modal advert lifecycle that the kinds share: deferred or delayed presentation around
 * each kind's own prepare, present and dismiss. It also posts the four notifications the kinds
 * report through. prepareAndPresent sets flags that didFinishLoading reads on the first finished
 * load. prepareAndPresentWithDelay keeps a single timer whose tick calls prepareAndPresent. A kind
 * must override the three abstract methods, which raise here.
 */
#include "Kestrel/Advert/KModalAdvert.h"

#include "Kestrel/Advert/KModalAdvertSettings.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSTimer.h"

K_DEFINE_CLASS(KModalAdvert)

const Ref<NSString> KModalAdvertWillPresentNotification = ns("KModalAdvertWillPresentNotification");
const Ref<NSString> KModalAdvertDidPresentNotification = ns("KModalAdvertDidPresentNotification");
const Ref<NSString> KModalAdvertWillDismissNotification = ns("KModalAdvertWillDismissNotification");
const Ref<NSString> KModalAdvertDidDismissNotification = ns("KModalAdvertDidDismissNotification");

namespace {
// Runs a presentation that no caller waits on (the delay's tick, the first finished load, both reached from
// the run loop): an advert of the server's plan that cannot present (a kind's assertion, a converter's
// exception) stays unpresented, with a log line, and never ends the program.
template <class Work>
void presentUnattended(const KModalAdvert& advert, Work work) {
    try {
        work();
    } catch (const std::exception& exception) {
        NSLog("%@: the advert is not presented: %s", advert.className(), KExceptionLogText(exception));
    }
}
}  // namespace

KModalAdvert::~KModalAdvert() {
    // Invalidating keeps the run loop from firing a tick after the advert is gone; the tick also
    // checks its weak reference.
    if (presentWithDelayTimer_) presentWithDelayTimer_->invalidate();
}

Class KModalAdvert::settingsClass() const {
    return KModalAdvertSettings::classObject();
}

Ref<KModalAdvertSettings> KModalAdvert::modalAdvertSettings() const {
    return as<KModalAdvertSettings>(settings());
}

void KModalAdvert::prepareToPresent() {
    // A kind without its own override raises at the first call, naming the selector.
    KAbstractMethodException::exceptionWithMethod("prepareToPresent", classObject(), this, nullptr).raise();
}

void KModalAdvert::present(bool) {
    KAbstractMethodException::exceptionWithMethod("present:", classObject(), this, nullptr).raise();
}

void KModalAdvert::dismiss(bool) {
    KAbstractMethodException::exceptionWithMethod("dismiss:", classObject(), this, nullptr).raise();
}

void KModalAdvert::prepareAndPresent(bool animated) {
    // When already loaded, it presents now and leaves the flags as they are.
    if (didFinishLoadingFirstTime()) return present(animated);
    // The flags are set before prepareToPresent because a kind may finish loading inside it, as
    // the alert kinds do. didFinishLoading must already see the flags when that happens.
    presentWhenPrepared_ = true;
    presentWhenPreparedAnimated_ = animated;
    prepareToPresent();
}

void KModalAdvert::prepareAndPresentWithDelay(bool animated) {
    Ref<KModalAdvertSettings> settings = modalAdvertSettings();
    // Example: an advertPresentDelay of 2.5 schedules a tick in 2.5 seconds. Nil, 0 or a negative
    // delay presents through prepareAndPresent at once, and !(delay > 0) sends NaN that way too.
    double delay =
        settings && settings->advertPresentDelay() ? settings->advertPresentDelay()->doubleValue() : 0;
    if (!(delay > 0)) return prepareAndPresent(animated);
    // One pending presentation at a time: the newer request replaces the older.
    if (presentWithDelayTimer_) presentWithDelayTimer_->invalidate();
    // The timer's block holds only a weak reference, so a pending delay does not keep the advert
    // alive. The animated flag travels as the timer's userInfo.
    Weak<KModalAdvert> weak = weakSelf<KModalAdvert>();
    presentWithDelayTimer_ = NSTimer::scheduledTimerWithTimeInterval(
        delay, false,
        [weak](const Ref<NSTimer>& timer) {
            if (Ref<KModalAdvert> me = weak.lock()) me->prepareAndPresentWithDelayTimerTick(timer);
        },
        ns(animated));
}

void KModalAdvert::prepareAndPresentWithDelayTimerTick(const Ref<NSTimer>& timer) {
    // Cleared first, so presentWithDelayTimer reports no pending presentation while
    // prepareAndPresent runs.
    presentWithDelayTimer_ = nullptr;
    // A missing userInfo, or one that is not a number, counts as not animated.
    auto animated = as<NSNumber>(timer->userInfo());
    presentUnattended(*this, [&] { prepareAndPresent(animated && animated->boolValue()); });
}

void KModalAdvert::didFinishLoading() {
    // Read before the base call, which marks the first finish. This is what tells the first
    // finished load apart from later ones.
    bool loadedBefore = didFinishLoadingFirstTime();
    KAdvert::didFinishLoading();
    // Only the first finished load presents. presentWhenPrepared_ stays set, but later loads skip
    // it because loadedBefore is true.
    if (!loadedBefore && presentWhenPrepared_) {
        presentUnattended(*this, [this] { present(presentWhenPreparedAnimated_); });
    }
}

void KModalAdvert::willPresent(bool animated) {
    post(KModalAdvertWillPresentNotification, nsdict({{"animated", animated}}));
}
void KModalAdvert::didPresent(bool animated) {
    post(KModalAdvertDidPresentNotification, nsdict({{"animated", animated}}));
}
void KModalAdvert::willDismiss(bool animated) {
    post(KModalAdvertWillDismissNotification, nsdict({{"animated", animated}}));
}
void KModalAdvert::didDismiss(bool animated) {
    post(KModalAdvertDidDismissNotification, nsdict({{"animated", animated}}));
}
