#pragma once
// The one environment of a test. Made, it puts the process on the virtual clock and gives the test a
// fresh main run loop, a fresh home (a new folder under /tmp, with the standard user defaults read from
// it), new shared application, main screen (the phone's), device and audio session, the services a new
// headless device offers (no location services, mail account, camera or photo library; the host's
// hardware name), a fresh animation engine, transaction state and no open view animation block, and the
// platform's defaults for the main bundle, locale, time zone, NSLog output, system log sink, class
// registry, handler of uncaught exceptions, network handler of URL reads, HTTP session and shared
// download cache, service server (none), network stand-ins and Bonjour backend, advertising networks,
// analytics clients and watcher of new drawing contexts, with the random numbers restarted from the seed
// a new process has.
// Destroyed, it drops whatever the test left in all of them and every observer of the default
// notification centre (failing the test if one still lives: a shared object not reset here holds it),
// puts back the previous home and the real clock, and removes the folder, so no shared state outlives
// the test.
//
// Fixtures hold one (EnvironmentTest in support/VirtualTime.h); a plain test declares one before anything
// else. One exists at a time. A library whose tests have shared state of their own extends it by a
// subclass in its test folder (the framework's shared context:
// tests/Kestrel/AppFramework/FrameworkTestEnvironment.h).

#include <memory>
#include <string>

#include "Platform/Foundation/NSObject.h"

class TemporaryHome;

class TestEnvironment {
public:
    // Where the virtual clock starts: 2014-05-13 16:53:20 UTC on the wall clock, and a little more than
    // a day after the start of the monotonic clock (the media time).
    static constexpr NSTimeInterval kStartDate = 1'400'000'000.0;
    static constexpr NSTimeInterval kStartMediaTime = 100'000.0;

    TestEnvironment();
    virtual ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;

    // Moves the virtual clock forward, firing every timer due on the way at its own time.
    static void advance(NSTimeInterval seconds);
    // The test's home, and the folder around it that the test may use for other files.
    const TemporaryHome& home() const { return *home_; }

private:
    std::unique_ptr<TemporaryHome> home_;
};
