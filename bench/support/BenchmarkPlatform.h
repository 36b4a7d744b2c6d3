#pragma once
// What every benchmark program of the user interface and media does first: the platform's classes
// registered and the real clock in use. A program over a kit registers that kit's classes besides.

#include "Platform/Kit/PlatformClasses.h"
#include "Platform/System/PlatformClock.h"

inline void setUpPlatformForBenchmarks() {
    registerPlatformClasses();
    PlatformClock::useRealClock();
}
