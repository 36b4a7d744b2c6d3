#pragma once
// The one clock of the process. The application reads the real clock; tests switch to a virtual clock
// that only moves when the run loop advances it, so every timer fires in order and no test sleeps.

#include "Platform/Foundation/NSObject.h"

class PlatformClock {
public:
    // Seconds since 1970 on the current clock.
    static NSTimeInterval now();
    static bool isVirtual();
    // Switches to a virtual clock that stands at the given time until it is moved.
    static void useVirtualClock(NSTimeInterval start = 1'400'000'000.0);
    static void useRealClock();
    // Moves the virtual clock; ignored on the real clock.
    static void setVirtualNow(NSTimeInterval now);
};
