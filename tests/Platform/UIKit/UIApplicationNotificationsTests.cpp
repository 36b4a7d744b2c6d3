/*
 * Drives UIApplication's notification features on virtual time: remote registration and its token,
 * scheduled local notifications with repeats, their keeping in the home's Library across
 * relaunches, the push event, and a headless launch through UIApplicationMain. NotifiedDelegate
 * records each callback in vectors that the tests compare for order and count. The fixture
 * installs it on the shared application, and relaunch resets the shared application so that a new
 * one and a fresh delegate see only what the first left on disk. Time moves only through advance,
 * so fire times are exact offsets from TestEnvironment::kStartDate.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "Platform/CoreLocation/CLLocation.h"
#include "Platform/CoreLocation/CLLocationManager.h"
#include "Platform/Headless/UIApplicationMain.h"
#include "Platform/UIKit/UIApplication.h"
#include "Platform/UIKit/UILocalNotification.h"
#include "Platform/UIKit/UIResponder.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/VirtualTime.h"

namespace {

// Each callback appends rather than overwrites, so a test sees every call and its order.
class NotifiedDelegate : public UIApplicationDelegate {
public:
    bool applicationDidFinishLaunchingWithOptions(const Ref<UIApplication>&, const Ref<NSDictionary>& options) override {
        launchOptions = options;
        return true;
    }
    void applicationDidRegisterForRemoteNotificationsWithDeviceToken(const Ref<UIApplication>&,
                                                                     const Ref<NSData>& token) override {
        tokens.push_back(token);
    }
    void applicationDidFailToRegisterForRemoteNotificationsWithError(const Ref<UIApplication>&,
                                                                     const Ref<NSError>& error) override {
        errors.push_back(error);
    }
    void applicationDidReceiveRemoteNotification(const Ref<UIApplication>&, const Ref<NSDictionary>& payload) override {
        payloads.push_back(payload);
    }
    // A notification that is not a UILocalNotification is recorded as "?"; the moment of each
    // firing is kept alongside.
    void applicationDidReceiveLocalNotification(const Ref<UIApplication>&, const Id& notification) override {
        auto local = as<UILocalNotification>(notification);
        fired.push_back(local ? local->alertBody()->utf8() : "?");
        firedAt.push_back(PlatformClock::wallNow());
    }
    Ref<NSDictionary> launchOptions;
    std::vector<Ref<NSData>> tokens;
    std::vector<Ref<NSError>> errors;
    std::vector<Ref<NSDictionary>> payloads;
    std::vector<std::string> fired;
    std::vector<double> firedAt;
};

class UIApplicationNotificationsTest : public VirtualTimeTest {
protected:
    void SetUp() override { application->setDelegate(delegate); }

    // The fire date is relative to now, a repeat of 0 means none, and the userInfo {"id": body}
    // lets a launch check tell notifications apart.
    Ref<UILocalNotification> notification(const char* body, double after, NSCalendarUnit repeat = 0) {
        auto n = UILocalNotification::notification();
        n->setAlertBody(ns(body));
        n->setFireDate(NSDate::dateWithTimeIntervalSinceNow(after));
        n->setRepeatInterval(repeat);
        n->setUserInfo(nsdict({{"id", body}}));
        return n;
    }

    // Ends the process's application and makes the next one, as a new launch of the program does.
    void relaunch() {
        UIApplication::resetSharedApplication();
        application = UIApplication::sharedApplication();
        delegate = std::make_shared<NotifiedDelegate>();
        application->setDelegate(delegate);
        application->launchWithOptions(nullptr);
    }

    // These initializers run when the fixture is built, before SetUp installs the delegate.
    Ref<UIApplication> application = UIApplication::sharedApplication();
    std::shared_ptr<NotifiedDelegate> delegate = std::make_shared<NotifiedDelegate>();
};

TEST_F(UIApplicationNotificationsTest, TheDeviceTokenIsMadeOnceAndRegistrationCanBeMadeToFail) {
    application->registerForRemoteNotificationTypes(UIRemoteNotificationTypeAlert | UIRemoteNotificationTypeSound);
    // Registration answers on a later pass of the run loop, so advance(0) is needed before the
    // token arrives.
    EXPECT_TRUE(delegate->tokens.empty());  // the answer comes on a later pass of the run loop
    advance(0);
    ASSERT_EQ(delegate->tokens.size(), 1u);
    EXPECT_EQ(delegate->tokens[0]->length(), 32u);
    // Alert (4) and Sound (2) give 6 as the enabled types.
    EXPECT_EQ(application->enabledRemoteNotificationTypes(), 6u);
    std::string path = environment.home().home() + "/Library/RemoteNotificationDeviceToken";
    struct stat info {};
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    // The token file is readable and writable by its owner alone.
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    relaunch();
    application->registerForRemoteNotificationTypes(7);
    advance(0);
    ASSERT_EQ(delegate->tokens.size(), 1u);
    // After a relaunch the kept token comes back rather than a new one.
    EXPECT_TRUE(delegate->tokens[0]->isEqual(UIApplication::remoteNotificationDeviceToken()));

    auto error = NSError::errorWithDomain(NSCocoaErrorDomain, 3010, nullptr);
    // Once an error is set, registration reports it to the delegate and delivers no token.
    application->setRemoteNotificationRegistrationError(error);
    application->registerForRemoteNotificationTypes(7);
    advance(0);
    ASSERT_EQ(delegate->errors.size(), 1u);
    EXPECT_EQ(delegate->errors[0], error);
    EXPECT_EQ(delegate->tokens.size(), 1u);
}

TEST_F(UIApplicationNotificationsTest, LocalNotificationsFireOnTheRunLoopsClockAndRepeat) {
    application->scheduleLocalNotification(notification("later", 60));
    application->scheduleLocalNotification(notification("hourly", 30, NSCalendarUnitHour));
    auto now = UILocalNotification::notification();
    now->setAlertBody(ns("now"));  // no fire date: at once
    application->scheduleLocalNotification(now);
    EXPECT_EQ(application->scheduledLocalNotifications()->count(), 3u);
    advance(0);
    advance(29);
    // At 29 seconds only the notification without a date has fired; "hourly" is due at 30 and
    // "later" at 60.
    EXPECT_EQ(delegate->fired, (std::vector<std::string>{"now"}));
    advance(31);
    EXPECT_EQ(delegate->fired, (std::vector<std::string>{"now", "hourly", "later"}));
    EXPECT_DOUBLE_EQ(delegate->firedAt[1], TestEnvironment::kStartDate + 30);
    // Fired notifications without a repeat leave the schedule; the hourly one stays, next due at
    // 30 + 3600.
    EXPECT_EQ(application->scheduledLocalNotifications()->count(), 1u);  // the repeat stays
    advance(3600);
    EXPECT_EQ(delegate->fired.back(), "hourly");
    EXPECT_DOUBLE_EQ(delegate->firedAt.back(), TestEnvironment::kStartDate + 3630);

    application->cancelAllLocalNotifications();
    EXPECT_EQ(application->scheduledLocalNotifications()->count(), 0u);
    // After cancelling, two more hours fire nothing, so the count stays at four.
    advance(7200);
    EXPECT_EQ(delegate->fired.size(), 4u);
}

// A repeat whose dates have passed fires once for all of them and moves on to its first date to come in
// one step: a notification every minute from five years back neither fires once per missed minute nor
// holds the run loop, before or after a relaunch.
TEST_F(UIApplicationNotificationsTest, ARepeatFromYearsBackFiresOnceAndMovesToItsFirstDateToCome) {
    application->launchWithOptions(nullptr);
    // On a grid of minutes that passes 17 s from now.
    application->scheduleLocalNotifications(
        nsarray({notification("minutely", -5 * 365 * 86400.0 - 43, NSCalendarUnitMinute), ns("not one")}));
    EXPECT_EQ(application->scheduledLocalNotifications()->count(), 1u);
    advance(0);
    // Every missed minute together gives one firing, delivered on the first pass.
    EXPECT_EQ(delegate->fired, std::vector<std::string>{"minutely"});
    advance(17);
    advance(60);
    ASSERT_EQ(delegate->fired.size(), 3u);
    EXPECT_DOUBLE_EQ(delegate->firedAt[1], TestEnvironment::kStartDate + 17);
    EXPECT_DOUBLE_EQ(delegate->firedAt[2], TestEnvironment::kStartDate + 77);

    // Three years later the next launch hands the latest missed minute over, and the grid goes on.
    application = nullptr;
    UIApplication::resetSharedApplication();
    advance(3 * 365 * 86400.0);
    relaunch();
    // The application was reset before the three years passed, so the relaunch finds the missed
    // minute and passes it in the launch options.
    ASSERT_TRUE(delegate->launchOptions && delegate->launchOptions->objectForKey(UIApplicationLaunchOptionsLocalNotificationKey));
    advance(60);
    ASSERT_EQ(delegate->fired.size(), 1u);
    // The next firing is still on the original grid: its offset less 17 is a whole number of
    // minutes.
    EXPECT_DOUBLE_EQ(std::fmod(delegate->firedAt[0] - TestEnvironment::kStartDate - 17, 60), 0);
}

TEST_F(UIApplicationNotificationsTest, TheFirstDateOfARepeatAfterADateIsFoundInOneStep) {
    // UTC fixes the calendar so that month steps and the epoch values in the cases do not depend
    // on the host's zone.
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(ns("UTC")));
    struct Case {
        const char* name;
        double start, date;
        NSCalendarUnit repeat;
        double next, missed;  // -1: none
    };
    const double now = TestEnvironment::kStartDate;
    // Each case gives the next date and the latest missed one, or −1 for none: no repeat gives
    // only the past start as missed, a future start is itself next, and a repeat too fine to count
    // stops.
    const Case cases[] = {
        {"minutes from years back", now - 5 * 365 * 86400.0 - 43, now, NSCalendarUnitMinute, now + 17, now - 43},
        // Months keep the start's day where the month has it: 31 January, 28 February, 31 March.
        {"months from the 31st", 1391126400, 1396051200, NSCalendarUnitMonth, 1396224000, 1393545600},
        {"no repeat", now - 10, now, 0, -1, now - 10},
        {"a start still to come", now + 10, now, NSCalendarUnitMinute, now + 10, -1},
        // More seconds than the calendar counts at once: the repeat stops.
        {"seconds from a century back", now - 100 * 365 * 86400.0, now, NSCalendarUnitSecond, -1, now - 100 * 365 * 86400.0},
    };
    for (const Case& c : cases) {
        auto n = UILocalNotification::notification();
        n->setRepeatInterval(c.repeat);
        Ref<NSDate> missed;
        Ref<NSDate> next = n->firstFireDateAfterDate(NSDate::dateWithTimeIntervalSince1970(c.start),
                                                     NSDate::dateWithTimeIntervalSince1970(c.date), &missed);
        EXPECT_EQ(next ? next->timeIntervalSince1970() : -1, c.next) << c.name;
        EXPECT_EQ(missed ? missed->timeIntervalSince1970() : -1, c.missed) << c.name;
    }
    NSTimeZone::setDefaultTimeZone(nullptr);
}

TEST_F(UIApplicationNotificationsTest, AWallClockTimeFollowsTheDevicesTimeZone) {
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(ns("Europe/Berlin")));
    auto n = notification("wall", 3600);
    n->setTimeZone(NSTimeZone::timeZoneWithName(ns("Europe/Berlin")));
    // While the device is in the notification's own zone, the effective date is the fire date.
    EXPECT_DOUBLE_EQ(n->effectiveFireDate()->timeIntervalSinceDate(n->fireDate()), 0);
    // Travelling to London, the notification keeps its wall-clock time: an hour later in absolute time.
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(ns("Europe/London")));
    // London is one hour behind Berlin, so the same wall-clock time comes 3600 seconds later in
    // absolute time.
    EXPECT_DOUBLE_EQ(n->effectiveFireDate()->timeIntervalSinceDate(n->fireDate()), 3600);
    NSTimeZone::setDefaultTimeZone(nullptr);
}

TEST_F(UIApplicationNotificationsTest, NotificationsKeptInTheLibraryReachTheNextLaunch) {
    application->launchWithOptions(nullptr);
    application->scheduleLocalNotification(notification("missed", 10));
    application->scheduleLocalNotification(notification("daily", 20, NSCalendarUnitDay));
    application->scheduleLocalNotification(notification("tomorrow", 86400 * 2));
    // Scheduling writes the schedule to the Library at once, before the program ends.
    EXPECT_TRUE(std::filesystem::exists(environment.home().home() + "/Library/LocalNotifications.plist"));

    // The program ends; a day and a minute later it is launched again.
    application = nullptr;
    UIApplication::resetSharedApplication();
    advance(86460);
    // 86460 seconds on: "missed" fired at 10, and "daily" at 20 and 86420, so "daily" is the
    // latest.
    relaunch();
    // The latest that fired meanwhile (the daily one, a second time) is in the launch options.
    ASSERT_TRUE(delegate->launchOptions);
    auto launched = as<UILocalNotification>(delegate->launchOptions->objectForKey(UIApplicationLaunchOptionsLocalNotificationKey));
    ASSERT_TRUE(launched);
    EXPECT_EQ(launched->alertBody()->utf8(), "daily");
    EXPECT_TRUE(launched->userInfo()->isEqual(nsdict({{"id", "daily"}})));
    Ref<NSArray> scheduled = application->scheduledLocalNotifications();
    // "missed" is gone, leaving "daily" and "tomorrow".
    ASSERT_EQ(scheduled->count(), 2u);
    advance(86400);
    // By 172860 seconds "tomorrow" fires at 172800 and then "daily" at 172820.
    EXPECT_EQ(delegate->fired, (std::vector<std::string>{"tomorrow", "daily"}));
    EXPECT_DOUBLE_EQ(delegate->firedAt[1], TestEnvironment::kStartDate + 20 + 2 * 86400);

    // A kept file that is not a schedule is ignored.
    std::ofstream(environment.home().home() + "/Library/LocalNotifications.plist") << "garbage";
    // An unreadable schedule gives neither launch options nor scheduled notifications.
    relaunch();
    EXPECT_FALSE(delegate->launchOptions && delegate->launchOptions->objectForKey(UIApplicationLaunchOptionsLocalNotificationKey));
    EXPECT_EQ(application->scheduledLocalNotifications()->count(), 0u);
}

TEST_F(UIApplicationNotificationsTest, ThePushEventTakesJSONTextOrAFile) {
    std::string message;
    // The argument is parsed as JSON when it is JSON text, and read as a file path otherwise.
    EXPECT_TRUE(application->sendEvent("push", R"({"aps": {"alert": "Hi"}, "c": 2})", &message)) << message;
    std::string file = environment.home().root() + "/payload.json";
    std::ofstream(file) << R"({"c": 3})";
    EXPECT_TRUE(application->sendEvent("push", file, &message)) << message;
    ASSERT_EQ(delegate->payloads.size(), 2u);
    EXPECT_TRUE(delegate->payloads[1]->isEqual(nsdict({{"c", 3}})));
    // Truncated JSON, a top-level array and a missing file each fail with a message and deliver no
    // payload.
    for (const std::string& bad : {std::string("{\"c\": "), std::string("[1]"), environment.home().root() + "/none.json"}) {
        EXPECT_FALSE(application->sendEvent("push", bad, &message)) << bad;
        EXPECT_FALSE(message.empty());
    }
    EXPECT_EQ(delegate->payloads.size(), 2u);
}

// The delegate of the headless program: it keeps the launch options and follows the device's location.
class LaunchRecordingDelegate : public UIResponder, public UIApplicationDelegate, public CLLocationManagerDelegate {
    K_CLASS(LaunchRecordingDelegate, UIResponder)
    bool applicationDidFinishLaunchingWithOptions(const Ref<UIApplication>&, const Ref<NSDictionary>& options) override {
        // The fields are static because UIApplicationMain makes this delegate from its class name,
        // so the test has no instance to read.
        launchOptions = options;
        // The manager's delegate is this same object, reached through its
        // CLLocationManagerDelegate base.
        locations->setDelegate(std::dynamic_pointer_cast<CLLocationManagerDelegate>(self()));
        locations->startUpdatingLocation();
        return true;
    }
    void locationManagerDidUpdateToLocationFromLocation(const Ref<CLLocationManager>&, const Ref<CLLocation>& location,
                                                        const Ref<CLLocation>&) override {
        latitudes.push_back(location->coordinate().latitude);
    }
    static inline Ref<NSDictionary> launchOptions;
    static inline std::vector<double> latitudes;
    Ref<CLLocationManager> locations = CLLocationManager::manager();

protected:
    LaunchRecordingDelegate() = default;
};
K_DEFINE_CLASS(LaunchRecordingDelegate)

TEST_F(UIApplicationNotificationsTest, TheProgramReplaysATrackAndLaunchesWithAPayload) {
    // Registration lets the delegateClass name in Main.plist resolve to this class.
    registerClasses<LaunchRecordingDelegate>();
    LaunchRecordingDelegate::latitudes.clear();
    const std::string root = environment.home().root();
    std::filesystem::create_directories(root + "/bundle");
    // Info.plist names "Main" as the main file, and Main.plist names the delegate class.
    NSPropertyListSerialization::writePropertyListToFile(nsdict({{"CFBundleIdentifier", "org.kestrel.test"}, {"NSMainNibFile", "Main"}}),
                                                         ns(root + "/bundle/Info.plist"), NSPropertyListXMLFormat_v1_0, true);
    NSPropertyListSerialization::writePropertyListToFile(nsdict({{"delegateClass", "LaunchRecordingDelegate"}}),
                                                         ns(root + "/bundle/Main.plist"), NSPropertyListXMLFormat_v1_0, true);
    // Two track points two seconds apart give latitudes 10 and 11.
    std::ofstream(root + "/track.gpx") << R"(<gpx><trk><trkseg><trkpt lat="10" lon="20"><time>2020-01-01T00:00:00Z</time></trkpt>
        <trkpt lat="11" lon="20"><time>2020-01-01T00:00:02Z</time></trkpt></trkseg></trk></gpx>)";
    std::ofstream(root + "/bad.gpx") << "<gpx/>";
    // The strings in words stay alive for the whole call, so argv's pointers into them remain
    // valid.
    auto run = [&](std::vector<std::string> options) {
        std::vector<std::string> words = {"app", "--no-stdin", "--bundle", root + "/bundle", "--home", root + "/home2",
                                          "--run-for", "5"};
        words.insert(words.end(), options.begin(), options.end());
        std::vector<char*> argv;
        for (auto& w : words) argv.push_back(w.data());
        return UIApplicationMain(static_cast<int>(argv.size()), argv.data(), nullptr, nullptr);
    };
    // The track gives 10 and 11, the event at 4 seconds adds 12 within the five-second run, and
    // the push JSON becomes the remote-notification launch option.
    EXPECT_EQ(run({"--location-track", root + "/track.gpx", "--launch-push", R"({"c": 3})", "--event", "location=12,20@4"}), 0);
    EXPECT_EQ(LaunchRecordingDelegate::latitudes, (std::vector<double>{10, 11, 12}));
    ASSERT_TRUE(LaunchRecordingDelegate::launchOptions);
    EXPECT_TRUE(LaunchRecordingDelegate::launchOptions->objectForKey(UIApplicationLaunchOptionsRemoteNotificationKey)
                    ->isEqual(nsdict({{"c", 3}})));
    // A track with no points and a push that is not an object each end the program with status 2.
    EXPECT_EQ(run({"--location-track", root + "/bad.gpx"}), 2);
    EXPECT_EQ(run({"--launch-push", "[1]"}), 2);
    // The static is cleared so a later test does not see this run's options.
    LaunchRecordingDelegate::launchOptions = nullptr;
}

}  // namespace
