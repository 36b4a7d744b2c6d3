#pragma once
// What the run loop's source files share beside the class: the loop's state. NSRunLoop.cpp runs the loop;
// NSRunLoopTimers.cpp keeps its timers and NSRunLoopPerforms.cpp the delayed performs on them;
// NSRunLoopSources.cpp takes blocks posted from any thread and watches file descriptors.

#include <poll.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/Foundation/NSRunLoop.h"

namespace ns_run_loop {
// The time of no timer, and the limit of a loop that runs until it is stopped.
inline constexpr NSTimeInterval kInfinity = std::numeric_limits<double>::infinity();
}  // namespace ns_run_loop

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
    // Polls the sources, and with `wakeable` the eventfd that posted blocks write while the loop sleeps
    // (and drains it), then calls the handlers of the ready sources.
    void pollSources(int timeoutMilliseconds, bool wakeable = true);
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
    std::vector<pollfd> spareFds;  // the lists of the last poll, kept for the next (the loop's thread only)
    std::vector<int> spareTokens;
    // The loop may be asleep in poll(2): set before it looks at the posted blocks a last time and sleeps,
    // cleared once it wakes. A block posted meanwhile writes wakeFd; one posted while the loop is awake
    // is seen at its next pass without a write.
    std::atomic<bool> sleeping = false;
    bool stopped = false;
};
