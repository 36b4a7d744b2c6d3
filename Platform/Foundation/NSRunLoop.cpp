// Running the main run loop: passes that handle what is due, running until a date or until stopped, and
// moving the virtual clock. Timers are in NSRunLoopTimers.cpp, delayed performs in NSRunLoopPerforms.cpp,
// posted blocks and file-descriptor sources in NSRunLoopSources.cpp.
#include "Platform/Foundation/NSRunLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSRunLoopPrivate.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/System/PlatformClock.h"

const Ref<NSString> NSDefaultRunLoopMode = ns("kCFRunLoopDefaultMode");
const Ref<NSString> NSRunLoopCommonModes = ns("kCFRunLoopCommonModes");

K_DEFINE_CLASS(NSRunLoop)

using ns_run_loop::kInfinity;

namespace {
constexpr int kIdleRounds = 10000;

// The monotonic time at which the wall clock shows the date; never for nil.
NSTimeInterval monotonicTimeOf(const Ref<NSDate>& date) {
    return date ? PlatformClock::monotonicTimeForWallTime(date->timeIntervalSince1970()) : kInfinity;
}
}  // namespace

const Ref<NSRunLoop>& NSRunLoop::mainRunLoop() {
    // Never destroyed: timers and blocks may still refer to it while the process exits.
    static const Ref<NSRunLoop>* loop = new Ref<NSRunLoop>(make<NSRunLoop>());
    return *loop;
}

NSRunLoop::NSRunLoop() : state_(std::make_unique<State>()) {
    state_->wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
}

NSRunLoop::~NSRunLoop() {
    if (state_->wakeFd >= 0) ::close(state_->wakeFd);
}

void NSRunLoop::runUntilIdle() {
    for (int round = 0; round < kIdleRounds; ++round) {
        bool worked = state_->runPostedBlocks();
        while (fireOneTimerDueBy(PlatformClock::monotonicNow())) worked = true;
        state_->pollSources(0);
        if (!worked && !state_->hasPostedBlocks()) return;
    }
}

void NSRunLoop::advanceBy(NSTimeInterval interval) {
    NSTimeInterval target = PlatformClock::monotonicNow() + std::max(0.0, interval);
    if (!PlatformClock::isVirtual()) {
        runUntil(target);
        return;
    }
    runUntilIdle();
    for (;;) {
        if (!fireOneTimerDueBy(target)) break;
        runUntilIdle();
    }
    PlatformClock::setVirtualMonotonicNow(target);
    runUntilIdle();
}

bool NSRunLoop::runModeBeforeDate(const Ref<NSString>&, const Ref<NSDate>& date) {
    return runBefore(monotonicTimeOf(date));
}

bool NSRunLoop::runBefore(NSTimeInterval limit) {
    // A pass runs the blocks posted so far and the earliest timer that is due, then looks at the
    // descriptors without waiting: blocks that keep posting blocks, or timers that keep falling due, never
    // hold back a signal, input or a due timer. A block or timer that stopped the loop ends the pass.
    bool worked = state_->runPostedBlocks();
    if (worked && state_->stopped) return true;
    if (fireOneTimerDueBy(PlatformClock::monotonicNow())) worked = true;
    if (worked) {
        // The eventfd matters only to a loop that sleeps: it is polled, and drained, when the loop waits.
        if (!state_->stopped) state_->pollSources(0, false);
        return true;
    }
    // Nothing was due: wait for what comes first, if anything can come.
    bool hasWork;
    {
        std::lock_guard lock(state_->mutex);
        hasWork = !state_->posted.empty() || !state_->sources.empty();
    }
    NSTimeInterval next = nextTimerTime();
    if (!hasWork && next == kInfinity) return false;
    if (PlatformClock::isVirtual()) {
        state_->pollSources(0);
        NSTimeInterval until = std::min(limit, next);
        if (until != kInfinity && until > PlatformClock::monotonicNow()) PlatformClock::setVirtualMonotonicNow(until);
        fireOneTimerDueBy(PlatformClock::monotonicNow());
        return true;
    }
    NSTimeInterval wait = std::min(limit, next) - PlatformClock::monotonicNow();
    int timeout = wait == kInfinity ? -1 : static_cast<int>(std::clamp(std::ceil(wait * 1000), 0.0, 3.6e6));
    // Blocks posted from now on wake the poll; one posted before is run without waiting.
    state_->sleeping = true;
    if (state_->hasPostedBlocks()) timeout = 0;
    state_->pollSources(timeout);
    state_->sleeping = false;
    state_->runPostedBlocks();
    fireOneTimerDueBy(PlatformClock::monotonicNow());
    return true;
}

void NSRunLoop::run() {
    state_->stopped = false;
    while (!state_->stopped) {
        if (!runBefore(kInfinity)) return;
    }
}

void NSRunLoop::runUntilDate(const Ref<NSDate>& date) {
    if (date) runUntil(monotonicTimeOf(date));
}

void NSRunLoop::runUntil(NSTimeInterval limit) {
    state_->stopped = false;
    if (PlatformClock::isVirtual()) {
        advanceBy(limit - PlatformClock::monotonicNow());
        return;
    }
    while (!state_->stopped && PlatformClock::monotonicNow() < limit) {
        if (!runBefore(limit)) {
            // Nothing to wait for: let the time pass.
            NSTimeInterval wait = limit - PlatformClock::monotonicNow();
            if (wait > 0) ::poll(nullptr, 0, static_cast<int>(std::ceil(wait * 1000)));
        }
    }
}

void NSRunLoop::stop() {
    state_->stopped = true;
    state_->wake();
}

void NSRunLoop::reset() {
    std::vector<State::Scheduled> timers;
    std::deque<std::function<void()>> posted;
    std::map<int, State::Source> sources;
    std::vector<State::Perform> performs;
    {
        std::lock_guard lock(state_->mutex);
        timers.swap(state_->timers);
        posted.swap(state_->posted);
        sources.swap(state_->sources);
    }
    performs.swap(state_->performs);
    for (auto& s : timers) s.timer->invalidate();
    state_->stopped = false;
}
