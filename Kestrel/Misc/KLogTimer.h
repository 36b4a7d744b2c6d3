#pragma once
// A shared stopwatch for timing code. It keeps its times (seconds since 1970 on the wall clock) and
// reports nothing: start takes the current time into both fields, stopAndStart takes it into the
// elapsed field, stop reads the clock and keeps nothing.

#include "Platform/Foundation/NSObject.h"

class KLogTimer : public NSObject {
    K_CLASS(KLogTimer, NSObject)

    static Ref<KLogTimer> timer() { return make<KLogTimer>(); }
    // The one shared timer, made on first call and kept for the life of the process.
    static const Ref<KLogTimer>& sharedTimer();

    void start();
    void stopAndStart();
    void stop();

    NSTimeInterval startTimeInterval() const { return startTimeInterval_; }
    NSTimeInterval elapsedTimeInterval() const { return elapsedTimeInterval_; }

protected:
    KLogTimer() = default;

private:
    NSTimeInterval startTimeInterval_ = 0;
    NSTimeInterval elapsedTimeInterval_ = 0;
};
