#pragma once
// The timer manager component ("timerManager"): one-shot delayed calls and repeating timers on the main
// run loop, kept in a table under timer identifiers so that they can be queried and cancelled. A call is
// a method of the target's class table (NSClass::addMethod, addMethodWithArguments) named by its
// selector. An entry keeps its target and arguments alive until it is removed: when a one-shot timer
// fires (before its call runs, so that the call may schedule again under the same identifier), or on
// cancelTimer.

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Platform/Foundation/NSString.h"

class KAFTimerManager : public KAFContextComponent {
    K_CLASS(KAFTimerManager, KAFContextComponent)

    static Ref<NSString> componentName() { return ns("timerManager"); }
    void initWithContext(const Ref<KAFContext>& context) override;
    ~KAFTimerManager() override;

    // A one-shot call after the delay; answers its identifier (a new one when none is given). An
    // identifier that has an entry fails the assertion "Timer ID already in use".
    Id performSelectorOnTargetAfterDelayTimerID(const SEL& selector, const Id& target, NSTimeInterval delay,
                                                const Id& timerID);
    // The same with object arguments, one per ":" of the selector, in order.
    Id performSelectorOnTargetWithArgumentsAfterDelayTimerID(const SEL& selector, const Id& target,
                                                             const Ref<NSArray>& arguments, NSTimeInterval delay,
                                                             const Id& timerID);
    // A call every interval until cancelled.
    Id startTimerWithTargetSelectorRepeatIntervalTimerID(const Id& target, const SEL& selector,
                                                         NSTimeInterval interval, const Id& timerID);
    bool timerIsRunning(const Id& timerID);
    void cancelTimer(const Id& timerID);

    // The arguments fill the positions from 2 on; more than the selector takes raise NSInvalidArgumentException.
    Ref<NSInvocation> invocationWithTargetSelectorArguments(const Id& target, const SEL& selector,
                                                           const Ref<NSArray>& arguments);
    // "1", "2", "3", ...
    Ref<NSString> generateTimerID();
    Ref<NSTimer> timerWithIDTimeIntervalRepeats(const Id& timerID, NSTimeInterval interval, bool repeats);
    void timerTick(const Ref<NSTimer>& timer);

    // The table: identifier to entry ({"timer", "ID", "invocation", "repeats", "firstFireDate"}).
    const Ref<NSMutableDictionary>& timers() const { return timers_; }

protected:
    KAFTimerManager() = default;

private:
    Id addEntry(const Ref<NSInvocation>& invocation, NSTimeInterval interval, bool repeats, const Id& timerID);
    long timerIDCounter_ = 0;
    Ref<NSMutableDictionary> timers_;
};
