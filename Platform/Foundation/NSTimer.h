#pragma once
// Timers of the main run loop. A scheduled timer is kept by the loop until it is invalidated (a
// one-shot timer invalidates itself after firing). The target form keeps its target, as the platform's
// timers do, until invalidation. Timers run on the monotonic clock; their fire dates, as NSDate, are
// wall times converted at the present difference between the clocks.

#include <functional>

#include "Platform/Foundation/NSObject.h"

class NSTimer : public NSObject {
    K_CLASS(NSTimer, NSObject)
    using Block = std::function<void(const Ref<NSTimer>&)>;

    static Ref<NSTimer> timerWithTimeInterval(NSTimeInterval interval, bool repeats, Block block,
                                              const Id& userInfo = nullptr);
    static Ref<NSTimer> scheduledTimerWithTimeInterval(NSTimeInterval interval, bool repeats, Block block,
                                                       const Id& userInfo = nullptr);
    template <class T>
    static Ref<NSTimer> scheduledTimerWithTimeInterval(NSTimeInterval interval, const Ref<T>& target,
                                                       void (T::*method)(const Ref<NSTimer>&), const Id& userInfo,
                                                       bool repeats) {
        return scheduledTimerWithTimeInterval(
            interval, repeats, [target, method](const Ref<NSTimer>& timer) { ((*target).*method)(timer); },
            userInfo);
    }
    static Ref<NSTimer> timerWithFireDate(const Ref<NSDate>& date, NSTimeInterval interval, bool repeats, Block block,
                                          const Id& userInfo = nullptr);
    // A timer that fires when the monotonic clock (the media time, CACurrentMediaTime) reaches the time,
    // exactly: animation frames are timed on that clock.
    static Ref<NSTimer> timerWithMonotonicFireTime(NSTimeInterval time, NSTimeInterval interval, bool repeats,
                                                   Block block, const Id& userInfo = nullptr);

    // Calls the block now; a one-shot timer is then invalidated.
    void fire();
    void invalidate();
    bool isValid() const { return valid_; }
    Ref<NSDate> fireDate() const;
    void setFireDate(const Ref<NSDate>& date);
    NSTimeInterval timeInterval() const { return repeats_ ? interval_ : 0; }
    bool repeats() const { return repeats_; }
    const Id& userInfo() const { return userInfo_; }

protected:
    NSTimer() = default;

private:
    friend class NSRunLoop;
    // The fire date on the monotonic clock: the run loop's timers keep their intervals when the wall clock
    // is set.
    NSTimeInterval fireTime_ = 0;
    NSTimeInterval interval_ = 0;
    bool repeats_ = false;
    bool valid_ = true;
    bool scheduled_ = false;
    uint64_t generation_ = 0;
    Block block_;
    Id userInfo_;
};
