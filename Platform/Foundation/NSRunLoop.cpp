#include "Platform/Foundation/NSRunLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/Foundation/PlatformClock.h"

const Ref<NSString> NSDefaultRunLoopMode = ns("kCFRunLoopDefaultMode");
const Ref<NSString> NSRunLoopCommonModes = ns("kCFRunLoopCommonModes");

K_DEFINE_CLASS(NSRunLoop)

namespace {
constexpr NSTimeInterval kInfinity = std::numeric_limits<double>::infinity();
constexpr NSTimeInterval kMinimumRepeatInterval = 0.0001;
constexpr int kIdleRounds = 10000;
}  // namespace

const Ref<NSRunLoop>& NSRunLoop::mainRunLoop() {
    // Never destroyed: timers and blocks may still refer to it while the process exits.
    static const Ref<NSRunLoop>* loop = new Ref<NSRunLoop>(make<NSRunLoop>());
    return *loop;
}

NSRunLoop::NSRunLoop() { wakeFd_ = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC); }

void NSRunLoop::addTimer(const Ref<NSTimer>& timer, const Ref<NSString>&) {
    if (!timer || !timer->valid_) return;
    timer->scheduled_ = true;
    schedule(timer);
}

void NSRunLoop::schedule(const Ref<NSTimer>& timer) {
    std::lock_guard lock(mutex_);
    timers_.push_back({timer->date_, sequence_++, timer, timer->generation_});
    std::push_heap(timers_.begin(), timers_.end(), std::greater<>());
}

NSTimeInterval NSRunLoop::nextTimerDate() {
    std::lock_guard lock(mutex_);
    while (!timers_.empty()) {
        const Scheduled& top = timers_.front();
        if (top.timer->valid_ && top.generation == top.timer->generation_) return top.date;
        std::pop_heap(timers_.begin(), timers_.end(), std::greater<>());
        timers_.pop_back();
    }
    return kInfinity;
}

bool NSRunLoop::fireOneTimerDueBy(NSTimeInterval date) {
    Ref<NSTimer> timer;
    NSTimeInterval due = 0;
    {
        std::lock_guard lock(mutex_);
        while (!timers_.empty()) {
            Scheduled top = timers_.front();
            bool current = top.timer->valid_ && top.generation == top.timer->generation_;
            if (current && top.date > date) return false;
            std::pop_heap(timers_.begin(), timers_.end(), std::greater<>());
            timers_.pop_back();
            if (current) {
                timer = top.timer;
                due = top.date;
                break;
            }
        }
    }
    if (!timer) return false;
    if (PlatformClock::isVirtual() && PlatformClock::now() < due) PlatformClock::setVirtualNow(due);
    NSTimer::Block block = timer->block_;  // the block may invalidate its own timer
    if (block) block(timer);
    if (!timer->valid_) return true;
    if (!timer->repeats_) {
        timer->invalidate();
        return true;
    }
    if (timer->date_ == due) {  // not moved by the block
        NSTimeInterval interval = std::max(timer->interval_, kMinimumRepeatInterval);
        NSTimeInterval next = due + interval;
        NSTimeInterval now = PlatformClock::now();
        if (next <= now) next += std::ceil((now - next) / interval + 1e-9) * interval;
        timer->date_ = next;
        ++timer->generation_;
        schedule(timer);
    }
    return true;
}

bool NSRunLoop::runPostedBlocks() {
    std::deque<std::function<void()>> blocks;
    {
        std::lock_guard lock(mutex_);
        blocks.swap(posted_);
    }
    for (auto& block : blocks) block();
    return !blocks.empty();
}

void NSRunLoop::pollSources(int timeoutMilliseconds) {
    std::vector<pollfd> fds;
    std::vector<int> tokens;
    {
        std::lock_guard lock(mutex_);
        fds.push_back({wakeFd_, POLLIN, 0});
        tokens.push_back(0);
        for (const auto& [token, source] : sources_) {
            fds.push_back({source.fd, source.events, 0});
            tokens.push_back(token);
        }
    }
    int ready = ::poll(fds.data(), fds.size(), timeoutMilliseconds);
    if (ready <= 0) return;
    if (fds[0].revents) {
        uint64_t count;
        while (::read(wakeFd_, &count, sizeof count) > 0) {
        }
    }
    for (size_t i = 1; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        FileDescriptorHandler handler;
        {
            std::lock_guard lock(mutex_);
            auto it = sources_.find(tokens[i]);
            if (it == sources_.end()) continue;  // removed by an earlier handler
            handler = it->second.handler;
        }
        handler(fds[i].revents);
    }
}

void NSRunLoop::wake() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd_, &one, sizeof one);
}

void NSRunLoop::performBlock(std::function<void()> block) {
    if (!block) return;
    {
        std::lock_guard lock(mutex_);
        posted_.push_back(std::move(block));
    }
    wake();
}

void NSRunLoop::runUntilIdle() {
    for (int round = 0; round < kIdleRounds; ++round) {
        bool worked = runPostedBlocks();
        while (fireOneTimerDueBy(PlatformClock::now())) worked = true;
        pollSources(0);
        bool pending;
        {
            std::lock_guard lock(mutex_);
            pending = !posted_.empty();
        }
        if (!worked && !pending) return;
    }
}

void NSRunLoop::advanceBy(NSTimeInterval interval) {
    NSTimeInterval target = PlatformClock::now() + std::max(0.0, interval);
    if (!PlatformClock::isVirtual()) {
        runUntilDate(NSDate::dateWithTimeIntervalSince1970(target));
        return;
    }
    runUntilIdle();
    for (;;) {
        if (!fireOneTimerDueBy(target)) break;
        runUntilIdle();
    }
    PlatformClock::setVirtualNow(target);
    runUntilIdle();
}

bool NSRunLoop::runModeBeforeDate(const Ref<NSString>&, const Ref<NSDate>& date) {
    NSTimeInterval limit = date ? date->timeIntervalSince1970() : kInfinity;
    bool hasWork;
    {
        std::lock_guard lock(mutex_);
        hasWork = !posted_.empty() || !sources_.empty();
    }
    NSTimeInterval next = nextTimerDate();
    if (!hasWork && next == kInfinity) return false;
    if (runPostedBlocks()) return true;
    if (fireOneTimerDueBy(PlatformClock::now())) return true;
    if (PlatformClock::isVirtual()) {
        pollSources(0);
        NSTimeInterval until = std::min(limit, next);
        if (until != kInfinity && until > PlatformClock::now()) PlatformClock::setVirtualNow(until);
        fireOneTimerDueBy(PlatformClock::now());
        return true;
    }
    NSTimeInterval wait = std::min(limit, next) - PlatformClock::now();
    int timeout = wait == kInfinity ? -1 : static_cast<int>(std::clamp(std::ceil(wait * 1000), 0.0, 3.6e6));
    pollSources(timeout);
    runPostedBlocks();
    fireOneTimerDueBy(PlatformClock::now());
    return true;
}

void NSRunLoop::run() {
    stopped_ = false;
    while (!stopped_) {
        if (!runModeBeforeDate(NSDefaultRunLoopMode, nullptr)) return;
    }
}

void NSRunLoop::runUntilDate(const Ref<NSDate>& date) {
    stopped_ = false;
    NSTimeInterval limit = date->timeIntervalSince1970();
    if (PlatformClock::isVirtual()) {
        advanceBy(limit - PlatformClock::now());
        return;
    }
    while (!stopped_ && PlatformClock::now() < limit) {
        if (!runModeBeforeDate(NSDefaultRunLoopMode, date)) {
            // Nothing to wait for: let the time pass.
            NSTimeInterval wait = limit - PlatformClock::now();
            if (wait > 0) ::poll(nullptr, 0, static_cast<int>(std::ceil(wait * 1000)));
        }
    }
}

void NSRunLoop::stop() {
    stopped_ = true;
    wake();
}

void NSRunLoop::performSelectorAfterDelay(const Id& target, const SEL& selector, const Id& argument,
                                          NSTimeInterval delay, std::function<void()> call) {
    // The target and the argument are kept until the call has been made or cancelled.
    auto timer = NSTimer::timerWithTimeInterval(std::max(0.0, delay), false,
                                                [this, target, argument, call](const Ref<NSTimer>& fired) {
                                                    std::erase_if(performs_, [&](const Perform& p) {
                                                        return p.timer == fired;
                                                    });
                                                    call();
                                                });
    performs_.push_back({target.get(), selector.name(), argument, timer});
    addTimer(timer);
}

void NSRunLoop::cancelPerformsMatching(const std::function<bool(const Perform&)>& matches) {
    std::vector<Perform> cancelled;
    std::erase_if(performs_, [&](const Perform& p) {
        if (!matches(p)) return false;
        cancelled.push_back(p);
        return true;
    });
    // Invalidated after the list is settled: releasing a call may release objects that cancel in turn.
    for (auto& p : cancelled) p.timer->invalidate();
}

void NSRunLoop::cancelPreviousPerformRequests(const NSObject* target) {
    cancelPerformsMatching([&](const Perform& p) { return p.target == target; });
}

void NSRunLoop::cancelPreviousPerformRequests(const NSObject* target, const SEL& selector, const Id& argument) {
    cancelPerformsMatching([&](const Perform& p) {
        bool sameArgument = p.argument ? p.argument->isEqual(argument) : !argument;
        return p.target == target && p.selector == selector.name() && sameArgument;
    });
}

int NSRunLoop::addFileDescriptorSource(int fd, short events, FileDescriptorHandler handler) {
    std::lock_guard lock(mutex_);
    int token = nextSourceToken_++;
    sources_[token] = {fd, events, std::move(handler)};
    return token;
}

void NSRunLoop::removeFileDescriptorSource(int token) {
    FileDescriptorHandler released;
    {
        std::lock_guard lock(mutex_);
        auto it = sources_.find(token);
        if (it == sources_.end()) return;
        released = std::move(it->second.handler);
        sources_.erase(it);
    }
}

void NSRunLoop::reset() {
    std::vector<Scheduled> timers;
    std::deque<std::function<void()>> posted;
    std::map<int, Source> sources;
    std::vector<Perform> performs;
    {
        std::lock_guard lock(mutex_);
        timers.swap(timers_);
        posted.swap(posted_);
        sources.swap(sources_);
    }
    performs.swap(performs_);
    for (auto& s : timers) s.timer->invalidate();
    stopped_ = false;
}
