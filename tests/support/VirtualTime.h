#pragma once
// A test fixture on the virtual clock with a fresh main run loop.

#include <gtest/gtest.h>

#include "Platform/Foundation/Foundation.h"

class VirtualTimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        PlatformClock::useVirtualClock(1'400'000'000.0);
        NSRunLoop::mainRunLoop()->reset();
    }
    void TearDown() override {
        NSRunLoop::mainRunLoop()->reset();
        PlatformClock::useRealClock();
    }
    static void advance(NSTimeInterval seconds) { NSRunLoop::mainRunLoop()->advanceBy(seconds); }
    static NSTimeInterval now() { return PlatformClock::wallNow(); }
};
