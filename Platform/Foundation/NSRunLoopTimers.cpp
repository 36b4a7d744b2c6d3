// The run loop's timers, kept in a heap by fire time on the monotonic clock. The delayed performs that
// ride on them are in NSRunLoopPerforms.cpp.
#include "Platform/Foundation/NSRunLoop.h"

#include <algorithm>
#include <cmath>

#include "Platform/Foundation/NSRunLoopPrivate.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/System/PlatformClock.h"

namespace {
// Floor on a repeating timer's step, so a zero or negative interval still moves the fire time
// forward and the catch-up division below never divides by zero.
constexpr NSTimeInterval kMinimumRepeatInterval = 0.0001;
}  // namespace

// A null or invalidated timer is ignored; the mode argument is not used.
void NSRunLoop::addTimer(const Ref<NSTimer>& timer, const Ref<NSString>&) {
    if (!timer || !timer->valid_) return;
    timer->scheduled_ = true;
    schedule(timer);
}

void NSRunLoop::schedule(const Ref<NSTimer>& timer) {
    std::lock_guard lock(state_->mutex);
    // The entry records the fire time and generation as they are now; a later change to the timer
    // makes this entry stale rather than moving it.
    state_->timers.push_back({timer->fireTime_, state_->sequence++, timer, timer->generation_});
    // std::greater makes this a min-heap, so front() is the entry that compares smallest.
    std::push_heap(state_->timers.begin(), state_->timers.end(), std::greater<>());
}

// Stale entries are discarded here only when they reach the top; the answer is kInfinity when none
// remain.
NSTimeInterval NSRunLoop::nextTimerTime() {
    std::lock_guard lock(state_->mutex);
    auto& timers = state_->timers;
    while (!timers.empty()) {
        const State::Scheduled& top = timers.front();
        if (top.timer->valid_ && top.generation == top.timer->generation_) return top.time;
        std::pop_heap(timers.begin(), timers.end(), std::greater<>());
        timers.pop_back();
    }
    return ns_run_loop::kInfinity;
}

// Fires at most one timer, and only one that is current and due by the given time; the lock is
// dropped before the block runs, so the block may schedule or invalidate timers.
bool NSRunLoop::fireOneTimerDueBy(NSTimeInterval time) {
    Ref<NSTimer> timer;
    NSTimeInterval due = 0;
    {
        std::lock_guard lock(state_->mutex);
        auto& timers = state_->timers;
        while (!timers.empty()) {
            State::Scheduled top = timers.front();
            bool current = top.timer->valid_ && top.generation == top.timer->generation_;
            if (current && top.time > time) return false;
            std::pop_heap(timers.begin(), timers.end(), std::greater<>());
            timers.pop_back();
            if (current) {
                timer = top.timer;
                due = top.time;
                break;
            }
        }
    }
    if (!timer) return false;
    // Under a virtual clock, time is moved up to the due time, so the block and the repeat step
    // see the clock at the moment the timer was due.
    if (PlatformClock::isVirtual() && PlatformClock::monotonicNow() < due) PlatformClock::setVirtualMonotonicNow(due);
    NSTimer::Block block = timer->block_;  // the block may invalidate its own timer
    if (block) block(timer);
    if (!timer->valid_) return true;
    if (!timer->repeats_) {
        timer->invalidate();
        return true;
    }
    if (timer->fireTime_ == due) {  // not moved by the block
        NSTimeInterval interval = std::max(timer->interval_, kMinimumRepeatInterval);
        NSTimeInterval next = due + interval;
        NSTimeInterval now = PlatformClock::monotonicNow();
        // Skips missed fires: due 10, interval 1, now 13.5 gives next 11, then ceil(2.5) = 3
        // steps, so 14. The 1e-9 keeps an exact hit past now: with now 12, next becomes 13, not
        // 12.
        if (next <= now) next += std::ceil((now - next) / interval + 1e-9) * interval;
        timer->fireTime_ = next;
        // Bumping the generation makes any older entry for this timer stale, so only the entry
        // pushed next is honored.
        ++timer->generation_;
        schedule(timer);
    }
    return true;
}
