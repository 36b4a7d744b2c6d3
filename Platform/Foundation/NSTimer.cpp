/*
 * Each timer holds a fire time on the monotonic clock, an interval, a repeat flag, a block and
 * user info. The factories convert their inputs to that clock and fill these fields, and only
 * scheduledTimerWithTimeInterval adds the timer to the main run loop. fire runs the block and
 * invalidates a one-shot timer, and invalidate drops the block and user info. setFireDate moves
 * the fire time and reschedules the timer when it is valid and scheduled.
 */
#include "Platform/Foundation/NSTimer.h"

#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/System/PlatformClock.h"

K_DEFINE_CLASS(NSTimer)

Ref<NSTimer> NSTimer::timerWithTimeInterval(NSTimeInterval interval, bool repeats, Block block, const Id& userInfo) {
    // A negative interval makes the timer due now, but interval_ keeps the value as given.
    return timerWithMonotonicFireTime(PlatformClock::monotonicNow() + std::max(0.0, interval), interval, repeats,
                                      std::move(block), userInfo);
}

Ref<NSTimer> NSTimer::scheduledTimerWithTimeInterval(NSTimeInterval interval, bool repeats, Block block,
                                                     const Id& userInfo) {
    auto timer = timerWithTimeInterval(interval, repeats, std::move(block), userInfo);
    NSRunLoop::mainRunLoop()->addTimer(timer);
    return timer;
}

Ref<NSTimer> NSTimer::timerWithFireDate(const Ref<NSDate>& date, NSTimeInterval interval, bool repeats, Block block,
                                        const Id& userInfo) {
    // A nil date means now.
    NSTimeInterval time = date ? PlatformClock::monotonicTimeForWallTime(date->timeIntervalSince1970())
                               : PlatformClock::monotonicNow();
    return timerWithMonotonicFireTime(time, interval, repeats, std::move(block), userInfo);
}

Ref<NSTimer> NSTimer::timerWithMonotonicFireTime(NSTimeInterval time, NSTimeInterval interval, bool repeats,
                                                 Block block, const Id& userInfo) {
    auto timer = make<NSTimer>();
    timer->fireTime_ = time;
    timer->interval_ = interval;
    timer->repeats_ = repeats;
    timer->block_ = std::move(block);
    timer->userInfo_ = userInfo;
    return timer;
}

void NSTimer::fire() {
    if (!valid_) return;
    // The block is copied first because it may invalidate this timer, which clears block_ while
    // the call is still running.
    Block block = block_;
    if (block) block(self<NSTimer>());
    if (!repeats_) invalidate();
}

void NSTimer::invalidate() {
    valid_ = false;
    // The old block lives in released until invalidate returns, so it is destroyed only after the
    // fields are cleared.
    Block released = std::move(block_);
    block_ = nullptr;
    userInfo_ = nullptr;
}

Ref<NSDate> NSTimer::fireDate() const {
    return NSDate::dateWithTimeIntervalSince1970(PlatformClock::wallTimeForMonotonicTime(fireTime_));
}

void NSTimer::setFireDate(const Ref<NSDate>& date) {
    if (!date) return;
    fireTime_ = PlatformClock::monotonicTimeForWallTime(date->timeIntervalSince1970());
    // Bumped on every change of fire time. A timer that is invalid or not scheduled only records
    // the new time.
    ++generation_;
    if (valid_ && scheduled_) NSRunLoop::mainRunLoop()->schedule(self<NSTimer>());
}
