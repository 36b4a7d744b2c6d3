/*
 * A view advert that tries a list of other view adverts in order and shows the first that loads,
 * inside a container view of its own. loadView builds the container and starts the first entry.
 * loadNextAdvert makes each entry's advert, observes its four notifications and starts a load
 * timer. A timeout, or a failure beyond the entry's retryCount, moves on to the next entry, and
 * running out of entries reports a failure. adverts_ gains one element per entry tried, with
 * NSNull where an entry made no advert, so its count is always the next index to try.
 */
#include "Kestrel/Advert/KMultipleAdvertViewAdvert.h"

#include "Kestrel/Advert/KAdvertSettingsReading.h"
#include "Kestrel/Advert/KViewAdvertSettings.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIView.h"

K_DEFINE_CLASS(KMultipleAdvertViewAdvert)

namespace {

// Used when loadTimeout is absent or not positive.
constexpr double kDefaultLoadTimeout = 10;

// Holds a pointer to the name rather than a copy, so the table does not copy globals defined in
// other files during static initialization.
struct Observation {
    const Ref<NSString>* name;
    void (KMultipleAdvertViewAdvert::*method)(const Ref<NSNotification>&);
};

// The same table drives adding observers in loadNextAdvert and removing them in stopObserving, so
// the two stay in step.
const Observation kObservations[] = {
    {&KAdvertDidStartLoadingNotification, &KMultipleAdvertViewAdvert::currentAdvertDidStartLoading},
    {&KAdvertDidFinishLoadingNotification, &KMultipleAdvertViewAdvert::currentAdvertDidFinishLoading},
    {&KAdvertDidFailToLoadNotification, &KMultipleAdvertViewAdvert::currentAdvertDidFailToLoad},
    {&KAdvertWillLeaveApplicationNotification, &KMultipleAdvertViewAdvert::currentAdvertWillLeaveApplication},
};

}  // namespace

Ref<NSString> KMultipleAdvertViewAdvert::type() {
    return ns("KAdvertTypeMultipleAdvertView");
}

void KMultipleAdvertViewAdvert::initWithDictionary(const Ref<NSDictionary>& dictionary) {
    KViewAdvert::initWithDictionary(dictionary);
    auto advert = dictionary ? as<NSDictionary>(dictionary->objectForKey("advert")) : nullptr;
    auto own = advert ? as<NSDictionary>(advert->objectForKey(type())) : nullptr;
    // The path is the settings' "advert", then "KAdvertTypeMultipleAdvertView", then "adverts".
    advertsDictionaries_ = own ? as<NSArray>(own->objectForKey("adverts")) : nullptr;
    K_ASSERT(advertsDictionaries_ && advertsDictionaries_->count() > 0, "You must specify some adverts");
    // Example: with a cap of 5, a list of 8 logs "8 entries" and tries only entries 0 to 4.
    if (advertsDictionaries_->count() > KMultipleAdvertViewAdvertMaximumEntries) {
        NSLog("KMultipleAdvertViewAdvert: %lu entries, only the first %u are tried",
              (unsigned long)advertsDictionaries_->count(), KMultipleAdvertViewAdvertMaximumEntries);
        advertsDictionaries_ =
            advertsDictionaries_->subarrayWithRange(NSMakeRange(0, KMultipleAdvertViewAdvertMaximumEntries));
    }
    Ref<NSNumber> timeout = KAdvertSettingsReading::seconds(own, "loadTimeout", "KMultipleAdvertViewAdvert");
    // Example: a loadTimeout of 4 gives 4 seconds; an absent, 0 or negative value gives 10.
    loadTimeout_ = timeout && timeout->doubleValue() > 0 ? timeout->doubleValue() : kDefaultLoadTimeout;
    // -1 means no entry is current yet.
    currentAdvertIndex_ = -1;
    adverts_ = NSMutableArray::array();
}

KMultipleAdvertViewAdvert::~KMultipleAdvertViewAdvert() {
    cancelLoadTimer();
    if (!adverts_) return;
    for (const Id& element : *adverts_) {
        auto advert = as<KViewAdvert>(element);
        if (!advert) continue;
        // Every advert made was observed, so its centre exists.
        advert->notificationCenter()->removeObserver(static_cast<const NSObject*>(this));
        if (Ref<UIView> view = advert->view()) view->removeFromSuperview();
    }
}

void KMultipleAdvertViewAdvert::loadView() {
    Ref<KViewAdvertSettings> settings = viewAdvertSettings();
    // The size comes from advertViewSize, or is zero when unset. Flexible width and height let the
    // owner's layout size the container anyway.
    CGSize size = settings && settings->advertViewSize() ? settings->advertViewSize()->CGSizeValue() : CGSizeZero;
    Ref<UIView> container = UIView::viewWithFrame(CGRectMake(0, 0, size.width, size.height));
    container->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    Ref<UIColor> background = settings ? settings->advertBackgroundColor() : nullptr;
    container->setBackgroundColor(background ? background : UIColor::clearColor());
    setView(container);
    // Returns once an entry has made an advert; that advert's load events then decide success.
    if (loadNextAdvert()) return;
    // No entry makes an advert: the failure comes once the owner has the view, as a load's would.
    Weak<KMultipleAdvertViewAdvert> weak = weakSelf<KMultipleAdvertViewAdvert>();
    // Posted to the main run loop through a weak reference, so a container freed before then
    // reports nothing.
    NSRunLoop::mainRunLoop()->performBlock([weak] {
        if (Ref<KMultipleAdvertViewAdvert> me = weak.lock()) me->didFailToLoadWithError(nullptr);
    });
}

Ref<NSDictionary> KMultipleAdvertViewAdvert::currentAdvertDictionary() const {
    // Index -1 gives nil. Otherwise the entry is read even when it made no advert.
    if (currentAdvertIndex_ < 0) return nullptr;
    return as<NSDictionary>(advertsDictionaries_->objectAtIndex(NSUInteger(currentAdvertIndex_)));
}

Ref<KViewAdvert> KMultipleAdvertViewAdvert::currentAdvert() const {
    // Also nil in the moment between setting the index and appending the advert, and for an NSNull
    // slot, which is not a KViewAdvert.
    if (currentAdvertIndex_ < 0 || NSUInteger(currentAdvertIndex_) >= adverts_->count()) return nullptr;
    return as<KViewAdvert>(adverts_->objectAtIndex(NSUInteger(currentAdvertIndex_)));
}

Ref<KViewAdvert> KMultipleAdvertViewAdvert::newAdvertOfEntry(NSUInteger index) const {
    auto entry = as<NSDictionary>(advertsDictionaries_->objectAtIndex(index));
    Ref<KAdvert> advert;
    // Each failure leaves advert nil with a reason for the log: the entry is not a dictionary, the
    // factory raised an NSException, or the kind is not a view advert. Other exception types are
    // not caught here.
    std::string problem;
    if (!entry) {
        problem = "it is not a dictionary";
    } else {
        try {
            advert = KAdvert::newAdvertWithDictionary(as<NSDictionary>(entry->objectForKey("advert")));
        } catch (const NSException& exception) {
            problem = KExceptionLogText(exception);
        }
    }
    auto viewAdvert = as<KViewAdvert>(advert);
    if (advert && !viewAdvert) problem = "Can only support subclasses of KViewAdvert";
    if (!viewAdvert) NSLog("KMultipleAdvertViewAdvert: entry %lu skipped: %s", (unsigned long)index, problem);
    return viewAdvert;
}

void KMultipleAdvertViewAdvert::stopObserving(const Ref<KAdvert>& advert) {
    Ref<NSNotificationCenter> center = advert->notificationCenter();
    for (const Observation& observation : kObservations) {
        center->removeObserver(self(), *observation.name, advert);
    }
}

bool KMultipleAdvertViewAdvert::loadNextAdvert() {
    // Example: for the entries [bad, web, web], adverts_ becomes [NSNull, advert] and the current
    // index is 1.
    while (adverts_->count() < advertsDictionaries_->count()) {
        NSUInteger index = adverts_->count();
        Ref<KViewAdvert> advert = newAdvertOfEntry(index);
        if (!advert) {
            adverts_->addObject(NSNull::null());
            continue;
        }
        // The previous advert stops reporting to this one, and its view leaves the container,
        // before the next one takes over.
        if (Ref<KViewAdvert> current = currentAdvert()) {
            stopObserving(current);
            current->view()->removeFromSuperview();
        }
        currentAdvertIndex_ = int(index);
        currentAdvertRetryCount_ = 0;
        // Passed on only when there is a controller, so the child presents from the same screen as
        // this advert.
        if (Ref<UIViewController> controller = containingViewController()) advert->setContainingViewController(controller);
        Ref<NSNotificationCenter> center = advert->notificationCenter();
        for (const Observation& observation : kObservations) {
            center->addObserver(self<KMultipleAdvertViewAdvert>(), observation.method, *observation.name, advert);
        }
        // Appended, and its time started, before its view is asked for: making the view starts the load,
        // whose events may come at once.
        adverts_->addObject(advert);
        startLoadTimer();
        if (Ref<UIView> view = advert->view()) {
            // Added only while this advert is still current. A load event fired while the view was
            // being made may already have moved on to a later entry.
            if (currentAdvert() == advert) KViewAdvert::view()->addSubview(view);
        }
        return true;
    }
    return false;
}

void KMultipleAdvertViewAdvert::moveOn() {
    cancelLoadTimer();
    // When no entry is left, the failure carries no error.
    if (!loadNextAdvert()) didFailToLoadWithError(nullptr);
}

void KMultipleAdvertViewAdvert::startLoadTimer() {
    cancelLoadTimer();
    Weak<KMultipleAdvertViewAdvert> weak = weakSelf<KMultipleAdvertViewAdvert>();
    loadTimer_ = NSTimer::scheduledTimerWithTimeInterval(loadTimeout_, false, [weak](const Ref<NSTimer>&) {
        Ref<KMultipleAdvertViewAdvert> me = weak.lock();
        if (!me) return;
        // Cleared so that cancelLoadTimer in moveOn finds no timer that has already fired.
        me->loadTimer_ = nullptr;
        NSLog("KMultipleAdvertViewAdvert: entry %d did not load within %g seconds", me->currentAdvertIndex_,
              me->loadTimeout_);
        me->moveOn();
    });
}

void KMultipleAdvertViewAdvert::cancelLoadTimer() {
    // With no timer, it only clears the field.
    if (loadTimer_) loadTimer_->invalidate();
    loadTimer_ = nullptr;
}

void KMultipleAdvertViewAdvert::currentAdvertDidStartLoading(const Ref<NSNotification>&) {
    didStartLoading();
}

void KMultipleAdvertViewAdvert::currentAdvertDidFinishLoading(const Ref<NSNotification>&) {
    // Stops the timeout and resets the retries before reporting the child's finish as this
    // advert's own.
    cancelLoadTimer();
    currentAdvertRetryCount_ = 0;
    didFinishLoading();
}

void KMultipleAdvertViewAdvert::currentAdvertDidFailToLoad(const Ref<NSNotification>&) {
    Ref<NSDictionary> entry = currentAdvertDictionary();
    auto retryCount = entry ? as<NSNumber>(entry->objectForKey("retryCount")) : nullptr;
    // Example: a retryCount of 2 tolerates two failures, each restarting the load timer, and the
    // third failure moves on. A missing retryCount, or one that is not a number, moves on at the
    // first failure.
    if (retryCount && currentAdvertRetryCount_ < retryCount->intValue()) {
        // Tolerated: the advert is expected to load again by itself, within the load time.
        ++currentAdvertRetryCount_;
        startLoadTimer();
        return;
    }
    moveOn();
}

void KMultipleAdvertViewAdvert::currentAdvertWillLeaveApplication(const Ref<NSNotification>&) {
    // Leaving the application through the child is reported as this advert leaving it.
    willLeaveApplication();
}
