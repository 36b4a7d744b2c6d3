/*
 * Implements the stopwatch with wall-clock reads. The function-local static in sharedTimer builds
 * the timer once, and start resets the elapsed field to the start time.
 */
#include "Kestrel/Misc/KLogTimer.h"

#include "Platform/System/PlatformClock.h"

K_DEFINE_CLASS(KLogTimer)

const Ref<KLogTimer>& KLogTimer::sharedTimer() {
    static const Ref<KLogTimer> shared = timer();
    return shared;
}

void KLogTimer::start() {
    startTimeInterval_ = PlatformClock::wallNow();
    elapsedTimeInterval_ = startTimeInterval_;
}

void KLogTimer::stopAndStart() { elapsedTimeInterval_ = PlatformClock::wallNow(); }

void KLogTimer::stop() { (void)PlatformClock::wallNow(); }
