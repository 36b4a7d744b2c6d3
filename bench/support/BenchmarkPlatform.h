#pragma once
// What every benchmark program of the user interface and media does first: the platform's classes
// registered and the real clock in use.

#include "Platform/CoreGraphics/CoreGraphicsClasses.h"
#include "Platform/Foundation/FoundationClasses.h"
#include "Platform/QuartzCore/QuartzCoreClasses.h"
#include "Platform/System/PlatformClock.h"
#include "Platform/UIKit/UIKitClasses.h"

inline void setUpPlatformForBenchmarks() {
    registerFoundationClasses();
    registerCoreGraphicsClasses();
    registerQuartzCoreClasses();
    registerUIKitClasses();
    PlatformClock::useRealClock();
}
