#include "Platform/Foundation/NSRunLoop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <vector>

#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/System/PlatformClock.h"

const Ref<NSString> NSDefaultRunLoopMode = ns("kCFRunLoopDefaultMode");
const Ref<NSString> NSRunLoopCommonModes = ns("kCFRunLoopCommonModes");

K_DEFINE_CLASS(NSRunLoop)

namespace {
constexpr NSTimeInterval kInfinity = std::numeric_limits<double>::infinity();
constexpr NSTimeInterval kMinimumRepeatInterval = 0.0001;
constexpr int kIdleRounds = 10000;

// The monotonic time at which the wall clock shows the date; never for nil.
NSTimeInterval monotonicTimeOf(const Ref<NSDate>& date) {
    return date ? PlatformClock::monotonicTimeForWallTime(date->timeIntervalSince1970()) : kInfinity;
}
}  // namespace

struct NSRunLoop::State {
    struct Scheduled {
        NSTimeInterval time;  // monotonic
        uint64_t sequence;
        Ref<NSTimer> timer;
        uint64_t generation;
        bool operator>(const Scheduled& other) const {
            return time != other.time ? time > other.time : sequence > other.sequence;
        }
    };
    struct Source {
        int fd;
        short events;
        FileDescriptorHandler handler;
    };
    struct Perform {
        const NSObject* target;
        std::string selector;
        Id argument;
        Ref<NSTimer> timer;
    };

    bool runPostedBlocks();
    bool hasPostedBlocks();
    void pollSources(int timeoutMilliseconds);
    void wake();
    void cancelPerformsMatching(const std::function<bool(const Perform&)>& matches);

    std::mutex mutex;
    std::vector<Scheduled> timers;  // a heap ordered by time
    uint64_t sequence = 0;
    std::deque<std::function<void()>> posted;
    std::map<int, Source> sources;
    int nextSourceToken = 1;
    std::vector<Perform> performs;
    int wakeFd = -1;
    bool stopped = false;
};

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

void NSRunLoop::addTimer(const Ref<NSTimer>& timer, const Ref<NSString>&) {
    if (!timer || !timer->valid_) return;
    timer->scheduled_ = true;
    schedule(timer);
}

void NSRunLoop::schedule(const Ref<NSTimer>& timer) {
    std::lock_guard lock(state_->mutex);
    state_->timers.push_back({timer->fireTime_, state_->sequence++, timer, timer->generation_});
    std::push_heap(state_->timers.begin(), state_->timers.end(), std::greater<>());
}

NSTimeInterval NSRunLoop::nextTimerTime() {
    std::lock_guard lock(state_->mutex);
    auto& timers = state_->timers;
    while (!timers.empty()) {
        const State::Scheduled& top = timers.front();
        if (top.timer->valid_ && top.generation == top.timer->generation_) return top.time;
        std::pop_heap(timers.begin(), timers.end(), std::greater<>());
        timers.pop_back();
    }
    return kInfinity;
}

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
        if (next <= now) next += std::ceil((now - next) / interval + 1e-9) * interval;
        timer->fireTime_ = next;
        ++timer->generation_;
        schedule(timer);
    }
    return true;
}

bool NSRunLoop::State::runPostedBlocks() {
    std::deque<std::function<void()>> blocks;
    {
        std::lock_guard lock(mutex);
        blocks.swap(posted);
    }
    for (auto& block : blocks) block();
    return !blocks.empty();
}

bool NSRunLoop::State::hasPostedBlocks() {
    std::lock_guard lock(mutex);
    return !posted.empty();
}

void NSRunLoop::State::pollSources(int timeoutMilliseconds) {
    std::vector<pollfd> fds;
    std::vector<int> tokens;
    {
        std::lock_guard lock(mutex);
        fds.push_back({wakeFd, POLLIN, 0});
        tokens.push_back(0);
        for (const auto& [token, source] : sources) {
            fds.push_back({source.fd, source.events, 0});
            tokens.push_back(token);
        }
    }
    int ready = ::poll(fds.data(), fds.size(), timeoutMilliseconds);
    if (ready <= 0) return;
    if (fds[0].revents) {
        uint64_t count;
        while (::read(wakeFd, &count, sizeof count) > 0) {
        }
    }
    for (size_t i = 1; i < fds.size(); ++i) {
        if (!fds[i].revents) continue;
        FileDescriptorHandler handler;
        {
            std::lock_guard lock(mutex);
            auto it = sources.find(tokens[i]);
            if (it == sources.end()) continue;  // removed by an earlier handler
            handler = it->second.handler;
        }
        handler(fds[i].revents);
    }
}

void NSRunLoop::State::wake() {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t n = ::write(wakeFd, &one, sizeof one);
}

void NSRunLoop::performBlock(std::function<void()> block) {
    if (!block) return;
    {
        std::lock_guard lock(state_->mutex);
        state_->posted.push_back(std::move(block));
    }
    state_->wake();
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
    bool hasWork;
    {
        std::lock_guard lock(state_->mutex);
        hasWork = !state_->posted.empty() || !state_->sources.empty();
    }
    NSTimeInterval next = nextTimerTime();
    if (!hasWork && next == kInfinity) return false;
    if (state_->runPostedBlocks()) return true;
    if (fireOneTimerDueBy(PlatformClock::monotonicNow())) return true;
    if (PlatformClock::isVirtual()) {
        state_->pollSources(0);
        NSTimeInterval until = std::min(limit, next);
        if (until != kInfinity && until > PlatformClock::monotonicNow()) PlatformClock::setVirtualMonotonicNow(until);
        fireOneTimerDueBy(PlatformClock::monotonicNow());
        return true;
    }
    NSTimeInterval wait = std::min(limit, next) - PlatformClock::monotonicNow();
    int timeout = wait == kInfinity ? -1 : static_cast<int>(std::clamp(std::ceil(wait * 1000), 0.0, 3.6e6));
    state_->pollSources(timeout);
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

int NSRunLoop::addFileDescriptorSource(int fd, short events, FileDescriptorHandler handler) {
    std::lock_guard lock(state_->mutex);
    int token = state_->nextSourceToken++;
    state_->sources[token] = {fd, events, std::move(handler)};
    return token;
}

void NSRunLoop::removeFileDescriptorSource(int token) {
    FileDescriptorHandler released;
    {
        std::lock_guard lock(state_->mutex);
        auto it = state_->sources.find(token);
        if (it == state_->sources.end()) return;
        released = std::move(it->second.handler);
        state_->sources.erase(it);
    }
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
