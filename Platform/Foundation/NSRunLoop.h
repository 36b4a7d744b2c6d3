#pragma once
// The main run loop: timers, delayed performs, blocks posted from any thread, and file-descriptor
// sources, all on the one thread that runs the loop. Timers run on the monotonic clock (PlatformClock);
// the dates the loop takes are wall times and are converted. Under the virtual clock, advanceBy() moves
// time forward and fires every due timer in order, so tests never sleep.

#include <functional>
#include <memory>

#include "Platform/Foundation/NSString.h"

extern const Ref<NSString> NSDefaultRunLoopMode;
extern const Ref<NSString> NSRunLoopCommonModes;

class NSRunLoop : public NSObject {
    K_CLASS(NSRunLoop, NSObject)

    static const Ref<NSRunLoop>& mainRunLoop();
    // There is one loop: the main one.
    static const Ref<NSRunLoop>& currentRunLoop() { return mainRunLoop(); }
    ~NSRunLoop() override;

    // Timers run in every mode; the mode is accepted for the platform's signature.
    void addTimer(const Ref<NSTimer>& timer, const Ref<NSString>& mode = NSDefaultRunLoopMode);

    // Runs until stop() is called.
    void run();
    // Runs until the date has passed (real clock) or moves the virtual clock to it.
    void runUntilDate(const Ref<NSDate>& date);
    // One pass: runs the blocks posted so far and the earliest timer that is due, and handles the ready
    // descriptors; when none of that was there, waits at most until the date for something to happen and
    // handles it. NO when the loop had no timers, sources or posted blocks to wait for.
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
    // Invalidates every timer and drops posted blocks and sources (a fresh loop for each test).
    void reset();

protected:
    NSRunLoop();

private:
    friend class NSTimer;
    struct State;  // the queues, sources and delayed performs, kept out of this widely included header
    // Puts the timer on the loop at its fire time (again, after the time moved).
    void schedule(const Ref<NSTimer>& timer);
    // The monotonic fire time of the earliest valid timer; infinity when there is none.
    NSTimeInterval nextTimerTime();
    // Fires the earliest timer due at or before the monotonic time; NO when none is due.
    bool fireOneTimerDueBy(NSTimeInterval time);
    // Runs until stop() or the monotonic time.
    void runUntil(NSTimeInterval limit);
    // One pass of runModeBeforeDate, waiting at most until the monotonic time.
    bool runBefore(NSTimeInterval limit);

    std::unique_ptr<State> state_;
};
