// Delayed performs: a call of a target's method on a timer of the run loop, cancellable by target,
// selector and argument.
#include "Platform/Foundation/NSRunLoop.h"

#include <algorithm>
#include <functional>
#include <vector>

#include "Platform/Foundation/NSRunLoopPrivate.h"
#include "Platform/Foundation/NSTimer.h"

void NSRunLoop::performSelectorAfterDelay(const Id& target, const SEL& selector, const Id& argument,
                                          NSTimeInterval delay, std::function<void()> call) {
    // The target and the argument are kept until the call has been made or cancelled.
    State* state = state_.get();
    auto timer = NSTimer::timerWithTimeInterval(std::max(0.0, delay), false,
                                                [state, target, argument, call](const Ref<NSTimer>& fired) {
                                                    std::erase_if(state->performs, [&](const State::Perform& p) {
                                                        return p.timer == fired;
                                                    });
                                                    call();
                                                });
    state_->performs.push_back({target.get(), selector.name(), argument, timer});
    addTimer(timer);
}

void NSRunLoop::State::cancelPerformsMatching(const std::function<bool(const Perform&)>& matches) {
    std::vector<Perform> cancelled;
    std::erase_if(performs, [&](const Perform& p) {
        if (!matches(p)) return false;
        cancelled.push_back(p);
        return true;
    });
    // Invalidated after the list is settled: releasing a call may release objects that cancel in turn.
    for (auto& p : cancelled) p.timer->invalidate();
}

void NSRunLoop::cancelPreviousPerformRequests(const NSObject* target) {
    state_->cancelPerformsMatching([&](const State::Perform& p) { return p.target == target; });
}

void NSRunLoop::cancelPreviousPerformRequests(const NSObject* target, const SEL& selector, const Id& argument) {
    state_->cancelPerformsMatching([&](const State::Perform& p) {
        bool sameArgument = p.argument ? p.argument->isEqual(argument) : !argument;
        return p.target == target && p.selector == selector.name() && sameArgument;
    });
}
