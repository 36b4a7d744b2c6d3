#pragma once
// Test fixtures that hold the test's environment (support/TestEnvironment.h): the virtual clock, a fresh
// run loop, home and shared platform objects, all restored when the test ends. Time moves only through
// advance().

#include <gtest/gtest.h>

#include "Platform/Foundation/Foundation.h"
#include "Platform/System/PlatformClock.h"
#include "tests/support/TestEnvironment.h"

// A fixture on an environment of the given kind (a library's tests may extend the environment).
template <class Environment>
class EnvironmentTest : public ::testing::Test {
protected:
    static void advance(NSTimeInterval seconds) { Environment::advance(seconds); }
    // The wall clock's time (NSDate's); it moves with the monotonic clock of the timers.
    static NSTimeInterval now() { return PlatformClock::wallNow(); }

    Environment environment;
};

using VirtualTimeTest = EnvironmentTest<TestEnvironment>;
