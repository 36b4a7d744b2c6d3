#pragma once
// The main run loop: timers, delayed performs, blocks posted from any thread, and file-descriptor
// sources, all on the one thread that runs the loop. Time comes from PlatformClock: under the virtual
// clock, advanceBy() moves time forward and fires every due timer in order, so tests never sleep.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <vector>

#include "Platform/Foundation/NSString.h"

extern const Ref<NSString> NSDefaultRunLoopMode;
extern const Ref<NSString> NSRunLoopCommonModes;

class NSRunLoop : public NSObject {
    K_CLASS(NSRunLoop, NSObject)

    static const Ref<NSRunLoop>& mainRunLoop();
    // There is one loop: the main one.
    static const Ref<NSRunLoop>& currentRunLoop() { return mainRunLoop(); }

    // Timers run in every mode; the mode is accepted for the platform's signature.
    void addTimer(const Ref<NSTimer>& timer, const Ref<NSString>& mode = NSDefaultRunLoopMode);

    // Runs until stop() is called.
    void run();
    // Runs until the date has passed (real clock) or moves the virtual clock to it.
    void runUntilDate(const Ref<NSDate>& date);
    // One pass: waits at most until the date for something to happen and handles it. NO when the loop
    // had no timers, sources or posted blocks to wait for.
    bool runModeBeforeDate(const Ref<NSString>& mode, const Ref<NSDate>& date);
    void stop();

    // Runs the block on the loop's thread soon; may be called from any thread.
    void performBlock(std::function<void()> block);

    // A delayed call of the target's method, cancellable by target, selector and argument.
    void performSelectorAfterDelay(const Id& target, const SEL& selector, const Id& argument, NSTimeInterval delay,
                                   std::function<void()> call);
    // Cancels the delayed calls of the target; with a selector, only those of that selector and an
    // argument equal to the given one (nil matches nil).
    void cancelPreviousPerformRequests(const NSObject* target);
    void cancelPreviousPerformRequests(const NSObject* target, const SEL& selector, const Id& argument);

    // Watches a file descriptor for the poll(2) events; the handler gets the events that occurred.
    // Answers a token that removeFileDescriptorSource takes.
    using FileDescriptorHandler = std::function<void(short events)>;
    int addFileDescriptorSource(int fd, short events, FileDescriptorHandler handler);
    void removeFileDescriptorSource(int token);

    // Runs posted blocks and every timer that is due now, without waiting.
    void runUntilIdle();
    // Virtual clock: moves time forward by the interval, firing every timer that falls due on the way at
    // its own time. Real clock: runs the loop for that long.
    void advanceBy(NSTimeInterval interval);
    // The fire date of the earliest valid timer; infinity when there is none.
    NSTimeInterval nextTimerDate();
    // Invalidates every timer and drops posted blocks and sources (a fresh loop for each test).
    void reset();

protected:
    NSRunLoop();

private:
    friend class NSTimer;
    struct Scheduled {
        NSTimeInterval date;
        uint64_t sequence;
        Ref<NSTimer> timer;
        uint64_t generation;
        bool operator>(const Scheduled& other) const {
            return date != other.date ? date > other.date : sequence > other.sequence;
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
    void schedule(const Ref<NSTimer>& timer);
    bool runPostedBlocks();
    // Fires the earliest timer due at or before the date; NO when none is due.
    bool fireOneTimerDueBy(NSTimeInterval date);
    void pollSources(int timeoutMilliseconds);
    void cancelPerformsMatching(const std::function<bool(const Perform&)>& matches);
    void wake();

    std::mutex mutex_;
    std::vector<Scheduled> timers_;  // a heap ordered by date
    uint64_t sequence_ = 0;
    std::deque<std::function<void()>> posted_;
    std::map<int, Source> sources_;
    int nextSourceToken_ = 1;
    std::vector<Perform> performs_;
    int wakeFd_ = -1;
    bool stopped_ = false;
};
