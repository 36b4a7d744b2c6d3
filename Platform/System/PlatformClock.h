#pragma once
// The process's two clocks, in seconds. Wall time counts from 1970 and dates things (NSDate, log lines);
// it jumps when the system's clock is set. Monotonic time counts from an arbitrary start and only moves
// forward: the run loop's timers and the media time (CACurrentMediaTime) run on it. The application reads
// the real clocks; tests switch to a virtual clock that stands still until the run loop moves it, and
// then moves both times by the same amount, so every timer fires in order and no test sleeps.
//
// This sits below Foundation: times are plain doubles here (NSTimeInterval is the same type).

class PlatformClock {
public:
    // Seconds since 1970.
    static double wallNow();
    // Seconds on the monotonic clock.
    static double monotonicNow();
    // The wall time at which the monotonic clock shows the given time, and the reverse, at the present
    // difference between the clocks.
    static double wallTimeForMonotonicTime(double monotonic);
    static double monotonicTimeForWallTime(double wall);

    static bool isVirtual();
    // Switches to a virtual clock that stands at the given times until it is moved.
    static void useVirtualClock(double wallStart = 1'400'000'000.0, double monotonicStart = 100'000.0);
    static void useRealClock();
    // Virtual clock: moves the monotonic time to the given one and the wall time by the same amount.
    // Ignored on the real clock.
    static void setVirtualMonotonicNow(double monotonic);
    // Virtual clock: sets the wall time alone, as when the system's clock is set; monotonic time does not
    // move. Ignored on the real clock.
    static void setVirtualWallNow(double wall);
};
