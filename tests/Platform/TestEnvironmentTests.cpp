#include <gtest/gtest.h>

#include <filesystem>

#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSTimeZone.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/QuartzCore/CATransaction.h"
#include "Platform/System/ApplicationHome.h"
#include "Platform/System/PlatformClock.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UIScreen.h"
#include "support/TemporaryHome.h"
#include "support/TestEnvironment.h"

namespace {

TEST(TestEnvironment, NothingATestChangesOutlivesIt) {
    const std::string homeBefore = ApplicationHome::chosenPath();
    std::string home;
    Ref<UIApplication> application;
    Ref<NSTimer> timer;
    bool posted = false;
    {
        TestEnvironment environment;
        EXPECT_THROW(TestEnvironment(), std::logic_error);
        EXPECT_TRUE(PlatformClock::isVirtual());
        home = environment.home().home();
        EXPECT_EQ(ApplicationHome::path(), home);
        NSUserDefaults::standardUserDefaults()->setObjectForKey(ns(1), ns("kept"));
        EXPECT_TRUE(NSUserDefaults::standardUserDefaults()->filePath()->hasPrefix(ns(home + "/")));

        application = UIApplication::sharedApplication();
        UIScreen::configureMainScreen(CGSizeMake(1024, 768), 1);
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(ns("Asia/Tokyo")));
        timer = NSTimer::scheduledTimerWithTimeInterval(1, false, [](const Ref<NSTimer>&) {});
        NSRunLoop::mainRunLoop()->performBlock([&] { posted = true; });
        CATransaction::begin();
        {
            TemporaryHome other;  // a second installation within the test
            EXPECT_EQ(ApplicationHome::path(), other.home());
        }
        EXPECT_EQ(ApplicationHome::path(), home);
    }
    EXPECT_FALSE(PlatformClock::isVirtual());
    EXPECT_FALSE(timer->isValid());
    NSRunLoop::mainRunLoop()->runUntilIdle();
    EXPECT_FALSE(posted);
    EXPECT_EQ(CATransaction::depth(), 0u);
    EXPECT_NE(UIApplication::sharedApplication(), application);
    EXPECT_EQ(UIScreen::mainScreen()->bounds().size, CGSizeMake(320, 568));
    EXPECT_TRUE(NSTimeZone::defaultTimeZone()->isEqual(NSTimeZone::systemTimeZone()));
    EXPECT_EQ(ApplicationHome::chosenPath(), homeBefore);
    EXPECT_FALSE(std::filesystem::exists(home));
}

}  // namespace
