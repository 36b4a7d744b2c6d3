/*
 * Schedules delayed or repeating calls under identifiers. Each entry in timers_ holds its timer,
 * the invocation to run, its repeat flag and its first fire date. Both public schedulers build an
 * invocation and go through addEntry, which picks or checks the identifier and schedules a timer
 * that carries that identifier as user info. Each tick, timerTick finds the entry by that
 * identifier and runs the invocation, while cancelTimer and the destructor invalidate timers and
 * drop entries. initWithContext must run before any scheduling because it creates the table.
 */
#include "Kestrel/AppFramework/TimerManager/KAFTimerManager.h"

#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSInvocation.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimer.h"

K_DEFINE_CLASS(KAFTimerManager)

void KAFTimerManager::initWithContext(const Ref<KAFContext>& context) {
    KAFContextComponent::initWithContext(context);
    KAFLogMethodCall(this, "initWithContext:");
    // The counter starts at zero, so the first generated identifier is "1".
    timerIDCounter_ = 0;
    timers_ = NSMutableDictionary::dictionary();
}

// Invalidates each timer still in the table, so none of them is scheduled after the manager goes.
KAFTimerManager::~KAFTimerManager() {
    if (!timers_) return;
    for (const auto& [identifier, entry] : *timers_) {
        if (auto timer = as<NSTimer>(as<NSDictionary>(entry)->objectForKey("timer"))) timer->invalidate();
    }
}

Id KAFTimerManager::performSelectorOnTargetAfterDelayTimerID(const SEL& selector, const Id& target,
                                                             NSTimeInterval delay, const Id& timerID) {
    return performSelectorOnTargetWithArgumentsAfterDelayTimerID(selector, target, nullptr, delay, timerID);
}

Id KAFTimerManager::performSelectorOnTargetWithArgumentsAfterDelayTimerID(const SEL& selector, const Id& target,
                                                                          const Ref<NSArray>& arguments,
                                                                          NSTimeInterval delay, const Id& timerID) {
    KAFLogMethodCall(this, "performSelector:onTarget:withArguments:afterDelay:timerID:");
    return addEntry(invocationWithTargetSelectorArguments(target, selector, arguments), delay, false, timerID);
}

Id KAFTimerManager::startTimerWithTargetSelectorRepeatIntervalTimerID(const Id& target, const SEL& selector,
                                                                      NSTimeInterval interval, const Id& timerID) {
    KAFLogMethodCall(this, "startTimerWithTarget:selector:repeatInterval:timerID:");
    return addEntry(invocationWithTargetSelectorArguments(target, selector, nullptr), interval, true, timerID);
}

Id KAFTimerManager::addEntry(const Ref<NSInvocation>& invocation, NSTimeInterval interval, bool repeats,
                             const Id& timerID) {
    // A caller's identifier is used as given; otherwise the counter gives the next one. Reusing a
    // live identifier trips the assertion.
    Id identifier = timerID ? timerID : Id(generateTimerID());
    K_ASSERT(!timers_->objectForKey(identifier), "Timer ID already in use");
    Ref<NSTimer> timer = timerWithIDTimeIntervalRepeats(identifier, interval, repeats);
    timers_->setObjectForKey(nsdict({{"timer", timer},
                                     {"ID", identifier},
                                     {"invocation", invocation},
                                     {"repeats", repeats},
                                     {"firstFireDate", timer->fireDate()}}),
                             identifier);
    return identifier;
}

bool KAFTimerManager::timerIsRunning(const Id& timerID) {
    KAFLogMethodCall(this, "timerIsRunning:");
    // A nil or unknown identifier gives false. So does a one-shot timer that has already fired,
    // because its entry was removed before the call.
    auto entry = timerID ? as<NSDictionary>(timers_->objectForKey(timerID)) : nullptr;
    auto timer = entry ? as<NSTimer>(entry->objectForKey("timer")) : nullptr;
    return timer && timer->isValid();
}

void KAFTimerManager::cancelTimer(const Id& timerID) {
    KAFLogMethodCall(this, "cancelTimer:");
    auto entry = timerID ? as<NSDictionary>(timers_->objectForKey(timerID)) : nullptr;
    if (!entry) return;
    // The timer is invalidated before the entry is removed, so it cannot tick for this identifier
    // again; the identifier can then be reused.
    if (auto timer = as<NSTimer>(entry->objectForKey("timer"))) timer->invalidate();
    timers_->removeObjectForKey(timerID);
}

Ref<NSInvocation> KAFTimerManager::invocationWithTargetSelectorArguments(const Id& target, const SEL& selector,
                                                                         const Ref<NSArray>& arguments) {
    Ref<NSInvocation> invocation = NSInvocation::invocationWithTargetSelector(target, selector);
    if (arguments) {
        for (NSUInteger i = 0; i < arguments->count(); ++i) {
            // The array's items go to argument indices 2 and up, since NSInvocation keeps indices
            // 0 and 1 for the target and the selector. For example, arguments [x, y] fill indices
            // 2 and 3.
            invocation->setArgumentAtIndex(arguments->objectAtIndex(i), static_cast<NSInteger>(i) + 2);
        }
    }
    return invocation;
}

// Pre-increment makes the first call return "1" and the second "2". Identifiers are never reused
// within one manager.
Ref<NSString> KAFTimerManager::generateTimerID() { return NSString::stringWithFormat("%ld", ++timerIDCounter_); }

Ref<NSTimer> KAFTimerManager::timerWithIDTimeIntervalRepeats(const Id& timerID, NSTimeInterval interval, bool repeats) {
    // The timer does not keep the manager alive: the manager's table keeps the timer.
    Weak<KAFTimerManager> weak = self<KAFTimerManager>();
    return NSTimer::scheduledTimerWithTimeInterval(
        interval, repeats,
        [weak](const Ref<NSTimer>& timer) {
            if (auto manager = weak.lock()) manager->timerTick(timer);
        },
        timerID);
}

void KAFTimerManager::timerTick(const Ref<NSTimer>& timer) {
    Id identifier = timer->userInfo();
    auto entry = identifier ? as<NSDictionary>(timers_->objectForKey(identifier)) : nullptr;
    // The entry's timer must be this very timer. A tick from a timer whose identifier has since
    // been cancelled and reused for a new entry is ignored.
    if (!entry || entry->objectForKey("timer") != timer) return;
    auto invocation = as<NSInvocation>(entry->objectForKey("invocation"));
    // A one-shot entry goes before its call, so that the call may use the identifier again.
    if (!as<NSNumber>(entry->objectForKey("repeats"))->boolValue()) timers_->removeObjectForKey(identifier);
    if (invocation) invocation->invoke();
}
