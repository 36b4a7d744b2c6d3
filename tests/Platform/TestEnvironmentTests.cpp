/*
 * Checks that a TestEnvironment puts process-wide state back when it ends. The first test changes
 * many shared settings inside one environment: clock, home, defaults, application, screen, time
 * zone, timers, queued blocks, transactions, animations, observers, class registry, cache policy
 * and service URL. After the destructor it checks that each is back to its earlier value or gone.
 * The second test uses gtest-spi to check that observers still on the default centre at the end
 * fail the test and are removed anyway.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>

#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSTimeZone.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Network/HTTPDownloadCache.h"
#include "Platform/Network/ServiceServer.h"
#include "Platform/QuartzCore/CATransaction.h"
#include "Platform/System/ApplicationHome.h"
#include "Platform/System/PlatformClock.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIScreen.h"
#include "Platform/UIKit/UIView.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/TestEnvironment.h"

namespace {

TEST(TestEnvironment, NothingATestChangesOutlivesIt) {
    const std::string homeBefore = ApplicationHome::chosenPath();
    std::string home;
    Ref<UIApplication> application;
    Ref<NSTimer> timer;
    bool posted = false;
    int heard = 0;
    {
        TestEnvironment environment;
        // Constructing a second environment while one is alive throws std::logic_error.
        EXPECT_THROW(TestEnvironment(), std::logic_error);
        EXPECT_TRUE(PlatformClock::isVirtual());
        home = environment.home().home();
        // While the environment lives, path() is its temporary home. After it ends, chosenPath()
        // must equal the value saved in homeBefore.
        EXPECT_EQ(ApplicationHome::path(), home);
        NSUserDefaults::standardUserDefaults()->setObjectForKey(ns(1), ns("kept"));
        // The defaults file lies under the temporary home, so deleting the home deletes it. The
        // trailing slash stops a sibling directory whose name merely starts the same from passing.
        EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->filePath()->hasPrefix(ns(home + "/")));

        application = UIApplication::sharedApplication();
        UIScreen::configureMainScreen(CGSizeMake(1024, 768), 1);
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(ns("Asia/Tokyo")));
        // A one-second timer that never gets to fire; once the environment ends it must read as
        // invalid.
        timer = NSTimer::scheduledTimerWithTimeInterval(1, false, [](const Ref<NSTimer>&) {});
        // Queued but never run inside the environment. The later runUntilIdle must not run it
        // either, so posted stays false.
        NSRunLoop::mainRunLoop()->performBlock([&] { posted = true; });
        // This transaction and the animation block are left without a commit or end. Afterwards
        // the depth must be 0 and animations enabled again.
        CATransaction::begin();
        UIView::beginAnimations(ns("left open"), nullptr);
        UIView::setAnimationsEnabled(false);
        // A block observer whose token the test drops: the centre would keep calling it.
        NSNotificationCenter::defaultCenter()->addObserverForName(ns("Ping"), nullptr,
                                                                  [&](const Ref<NSNotification>&) { ++heard; });
        // Unregisters UIScreen; afterwards NSClassFromString must find it again.
        NSClassSetRegistered(UIScreen::classObject(), false);
        HTTPDownloadCache::sharedCache()->setDefaultCachePolicy(HTTPDoNotReadFromCacheCachePolicy);
        ServiceServer::setURL(NSURL::URLWithString(ns("http://127.0.0.1:9")));
        {
            // The nested home takes over path() for its block and hands it back on leaving.
            TemporaryHome other;  // a second installation within the test
            EXPECT_EQ(ApplicationHome::path(), other.home());
        }
        EXPECT_EQ(ApplicationHome::path(), home);
    }
    EXPECT_FALSE(PlatformClock::isVirtual());
    EXPECT_FALSE(timer->isValid());
    // Runs everything still queued, so a block the environment failed to drop would set posted.
    NSRunLoop::mainRunLoop()->runUntilIdle();
    EXPECT_FALSE(posted);
    EXPECT_EQ(CATransaction::depth(), 0u);
    EXPECT_TRUE(UIView::areAnimationsEnabled());
    // The block observer from inside the environment must not hear this post, so heard stays 0.
    NSNotificationCenter::defaultCenter()->postNotificationName(ns("Ping"), nullptr);
    EXPECT_EQ(heard, 0);
    EXPECT_EQ(NSNotificationCenter::defaultCenter()->observerCount(), 0u);
    EXPECT_EQ(NSClassFromString(ns("UIScreen")), UIScreen::classObject());
    EXPECT_EQ(HTTPDownloadCache::sharedCache()->defaultCachePolicy(), HTTPAskServerIfModifiedWhenStaleCachePolicy);
    EXPECT_FALSE(ServiceServer::URL());
    // The old application is still held here, so a fresh shared one cannot share its address, and
    // the comparison shows it was replaced.
    EXPECT_NE(UIApplication::sharedApplication(), application);
    EXPECT_EQ(UIScreen::mainScreen()->bounds().size, CGSizeMake(320, 568));
    EXPECT_TRUE(NSTimeZone::defaultTimeZone()->isEqual(NSTimeZone::systemTimeZone()));
    EXPECT_EQ(ApplicationHome::chosenPath(), homeBefore);
    // The temporary home directory itself is deleted.
    EXPECT_FALSE(std::filesystem::exists(home));
}

// An observer of the default centre that still lives when the environment ends belongs to something
// the environment does not reset: the test fails, and the next test starts without it.
Id survivor;
// Globals, so both observers are still held when the environment's block ends.
Id survivingToken;
TEST(TestEnvironment, ObserversThatOutliveTheTestFailIt) {
    // One observer is added with an object and one with a block under a token. The environment
    // reports them in one non-fatal failure whose message carries the count 2.
    EXPECT_NONFATAL_FAILURE(
        {
            TestEnvironment environment;
            survivor = NSMutableDictionary::dictionary();
            NSNotificationCenter::defaultCenter()->addObserver(survivor, [](const Ref<NSNotification>&) {}, nullptr,
                                                               nullptr);
            survivingToken = NSNotificationCenter::defaultCenter()->addObserverForName(
                nullptr, nullptr, [](const Ref<NSNotification>&) {});
        },
        "2 observer(s) of the default notification centre outlived the test");
    // Even after failing, the environment has removed both observers.
    EXPECT_EQ(NSNotificationCenter::defaultCenter()->observerCount(), 0u);
    // Releases the globals so nothing from this test lives on into the next.
    survivor = nullptr;
    survivingToken = nullptr;
}

}  // namespace
