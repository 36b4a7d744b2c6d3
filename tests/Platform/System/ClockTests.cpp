/*
 * Checks the platform clock in two modes. Under virtual time, wall time (NSDate) and monotonic
 * media time (CACurrentMediaTime) start at the test environment's fixed values and advance
 * together as the fixture advances. Setting the virtual wall clock shifts dates and timer fire
 * dates but leaves monotonic time and timer intervals alone. In real mode, both clocks match the
 * system's realtime and monotonic clocks. Timers fire only when the fixture advances, so each
 * check on fire counts follows an advance call.
 */
#include <gtest/gtest.h>
#include <time.h>

#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/QuartzCore/CAAnimation.h"
#include "Platform/System/PlatformClock.h"
#include "tests/support/VirtualTime.h"

namespace {

NSTimeInterval dateNow() { return NSDate::date()->timeIntervalSince1970(); }

class VirtualClock : public VirtualTimeTest {
protected:
    const NSTimeInterval startDate = TestEnvironment::kStartDate;
    const NSTimeInterval startMediaTime = TestEnvironment::kStartMediaTime;
};

TEST_F(VirtualClock, WallAndMonotonicTimeMoveTogether) {
    EXPECT_EQ(dateNow(), startDate);
    EXPECT_EQ(CACurrentMediaTime(), startMediaTime);
    std::vector<std::pair<NSTimeInterval, NSTimeInterval>> fired;  // (date, media time) at each fire
    auto timer = NSTimer::scheduledTimerWithTimeInterval(
        0.75, true, [&](const Ref<NSTimer>&) { fired.emplace_back(dateNow(), CACurrentMediaTime()); });
    EXPECT_EQ(timer->fireDate()->timeIntervalSince1970(), startDate + 0.75);
    // The timer repeats every 0.75 s, so advancing 2 s fires it at 0.75 and 1.5 but not at 2.25,
    // which gives exactly two entries.
    advance(2);
    timer->invalidate();
    ASSERT_EQ(fired.size(), 2u);
    for (size_t i = 0; i < fired.size(); ++i) {
        EXPECT_EQ(fired[i].first, startDate + 0.75 * (i + 1)) << i;
        EXPECT_EQ(fired[i].second, startMediaTime + 0.75 * (i + 1)) << i;
    }
    EXPECT_EQ(dateNow(), startDate + 2);
    EXPECT_EQ(CACurrentMediaTime(), startMediaTime + 2);

    // A date given to the loop is a wall time.
    NSRunLoop::mainRunLoop()->runUntilDate(NSDate::dateWithTimeIntervalSinceNow(1.5));
    // Monotonic time was start+2; running the loop until a wall date 1.5 s past now adds 1.5,
    // giving start+3.5.
    EXPECT_EQ(CACurrentMediaTime(), startMediaTime + 3.5);
}

TEST_F(VirtualClock, SettingTheWallClockMovesDatesButNotTimers) {
    int fired = 0;
    auto timer = NSTimer::scheduledTimerWithTimeInterval(10, false, [&](const Ref<NSTimer>&) { ++fired; });
    advance(4);
    PlatformClock::setVirtualWallNow(startDate - 3600);  // the clock is set back an hour
    EXPECT_EQ(dateNow(), startDate - 3600);
    EXPECT_EQ(CACurrentMediaTime(), startMediaTime + 4);
    // The timer's date follows the wall clock; its interval stays.
    EXPECT_EQ(timer->fireDate()->timeIntervalSince1970(), startDate - 3600 + 6);
    // The 10 s timer has 6 s left on the monotonic clock, so it has not fired 5.5 s later and
    // fires once at 6.
    advance(5.5);
    EXPECT_EQ(fired, 0);
    advance(0.5);
    EXPECT_EQ(fired, 1);

    // Dates given after the change are read on the changed clock.
    auto moved = NSTimer::scheduledTimerWithTimeInterval(100, false, [&](const Ref<NSTimer>&) { fired += 10; });
    // A fire date 2 s past the changed wall now means firing 2 s later on the monotonic clock,
    // which takes fired from 1 to 11.
    moved->setFireDate(NSDate::dateWithTimeIntervalSinceNow(2));
    advance(2);
    EXPECT_EQ(fired, 11);
}

TEST(RealClock, WallTimeIsTheSystemsAndMonotonicTimeNeverGoesBack) {
    // This test has no virtual-time fixture, so the clock must be the real one; otherwise the
    // comparisons below would be against fixed values.
    ASSERT_FALSE(PlatformClock::isVirtual());
    timespec wall{}, monotonic{};
    ::clock_gettime(CLOCK_REALTIME, &wall);
    ::clock_gettime(CLOCK_MONOTONIC, &monotonic);
    // Wide margins: only a busy machine separates the readings.
    EXPECT_NEAR(NSDate::date()->timeIntervalSince1970(), wall.tv_sec + wall.tv_nsec * 1e-9, 5);
    EXPECT_NEAR(CACurrentMediaTime(), monotonic.tv_sec + monotonic.tv_nsec * 1e-9, 5);
    NSTimeInterval previous = PlatformClock::monotonicNow();
    for (int i = 0; i < 1000; ++i) {
        NSTimeInterval next = PlatformClock::monotonicNow();
        ASSERT_GE(next, previous);
        previous = next;
    }
    // A monotonic time one minute ahead, converted to wall time and back, must come back within a
    // millisecond.
    NSTimeInterval inOneMinute = PlatformClock::monotonicNow() + 60;
    EXPECT_NEAR(PlatformClock::monotonicTimeForWallTime(PlatformClock::wallTimeForMonotonicTime(inOneMinute)),
                inOneMinute, 1e-3);
}

}  // namespace
