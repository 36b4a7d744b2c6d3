#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/DeviceLogin/KAFDeviceLogin.h"
#include "Kestrel/AppFramework/LocationManager/KAFLocationManager.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/CoreLocation/CLCircularRegion.h"
#include "Platform/CoreLocation/CLHeading.h"
#include "Platform/CoreLocation/CLLocation.h"
#include "Platform/CoreLocation/CLLocationSource.h"
#include "tests/Kestrel/AppFramework/FrameworkTest.h"

namespace {

// Points 0, 222, 556 and 1112 metres north of 48 N 11 E, ten seconds apart.
std::vector<CLTrackPoint> walk() {
    std::vector<CLTrackPoint> points;
    double time = 1'577'872'800;
    for (double latitude : {48.0, 48.002, 48.005, 48.01}) {
        points.push_back({{latitude, 11.0}, std::nan(""), time, -1, -1});
        time += 10;
    }
    return points;
}

CLHeading::Reading reading(double degrees, double accuracy) {
    CLHeading::Reading r;
    r.magneticHeading = degrees;
    r.trueHeading = degrees;
    r.headingAccuracy = accuracy;
    return r;
}

class KAFLocationManagerTest : public FrameworkTest {
protected:
    void SetUp() override {
        FrameworkTest::SetUp();
        enable("log");
        enable("capabilitiesDetector");
        enable("locationManager");
        set("KAF.context.components.locationManager.shouldDisplayHeadingCalibration", ns(true));
        set("KAF.context.components.locationManager.dismissHeadingCalibrationDisplayTimeInterval", ns(2));
        set("KAF.context.components.locationManager.defaultLocation", nsdict({{"latitude", 1}, {"longitude", 2}}));
        set("KAF.context.components.locationManager.CLLocationManager",
            nsdict({{"distanceFilter", 100}, {"desiredAccuracy", 10}, {"headingFilter", 5}, {"headingOrientation", 3}}));
        CLLocationManager::enableSystem();
    }

    Ref<KAFLocationManager> startManager() {
        context = start();
        Ref<KAFLocationManager> manager = context->locationManager();
        if (manager) record(context->notificationCenter(), posted);
        return manager;
    }

    size_t count(const std::string& name) const {
        size_t n = 0;
        for (const auto& note : posted) n += note->name()->utf8() == "KAFLocationManager" + name + "Notification";
        return n;
    }

    Ref<KAFContext> context;
    std::vector<Ref<NSNotification>> posted;
};

TEST_F(KAFLocationManagerTest, SettingsComeFromTheConfigurationOnlyWhileServicesAreEnabled) {
    Ref<KAFLocationManager> manager = startManager();
    ASSERT_TRUE(manager);
    EXPECT_DOUBLE_EQ(manager->defaultLocation()->coordinate().longitude, 2);
    EXPECT_TRUE(manager->shouldDisplayHeadingCalibration());
    EXPECT_DOUBLE_EQ(manager->dismissHeadingCalibrationDisplayTimeInterval(), 2);
    Ref<CLLocationManager> core = manager->CLLocationManager();
    EXPECT_DOUBLE_EQ(core->distanceFilter(), 100);
    EXPECT_DOUBLE_EQ(core->desiredAccuracy(), 10);
    EXPECT_DOUBLE_EQ(core->headingFilter(), 5);
    EXPECT_EQ(core->headingOrientation(), CLDeviceOrientationLandscapeLeft);

    // With the services off, the defaults and the calibration settings are read and no manager is made:
    // the heading falls back to the stored one, then to the default.
    KAFContext::resetSharedContext();
    CLLocationManager::resetSystem();
    posted.clear();
    context = KAFContext::sharedContext();
    auto heading = CLHeading::headingWithReading(reading(45, 1));
    context->config()->setObjectForKeyPath(heading, ns("KAF.context.components.locationManager.defaultHeading"));
    manager = context->locationManager();
    EXPECT_EQ(manager->heading(), heading);
    EXPECT_TRUE(manager->defaultLocation());
    auto stored = CLHeading::headingWithReading(reading(90, 1));
    manager->setHeading(stored);
    EXPECT_EQ(manager->heading(), stored);
}

TEST_F(KAFLocationManagerTest, CountedServicesStopWithTheirLastUserAndAStopWithoutAStartRaises) {
    Ref<KAFLocationManager> manager = startManager();
    auto region = CLCircularRegion::regionWithCenterRadiusIdentifier({48.005, 11.0}, 100, ns("market"));
    auto sameRegion = CLCircularRegion::regionWithCenterRadiusIdentifier({48.005, 11.0}, 100, ns("market"));
    struct Service {
        std::string name;
        std::function<void()> start, stop;
        std::function<bool()> counted, running;
        std::string message;
    };
    Ref<CLLocationManager> core = manager->CLLocationManager();
    const Service services[] = {
        {"location", [&] { manager->startUpdatingLocation(); }, [&] { manager->stopUpdatingLocation(); },
         [&] { return manager->isUpdatingLocation(); }, [&] { return core->isUpdatingLocation(); },
         "Cannot stop updating location, it is not currently being updated (use isUpdatingLocation to check)"},
        {"heading", [&] { manager->startUpdatingHeading(); }, [&] { manager->stopUpdatingHeading(); },
         [&] { return manager->isUpdatingHeading(); }, [&] { return core->isUpdatingHeading(); },
         "Cannot stop updating heading, it is not currently being updated (use isUpdatingHeading to check)"},
        {"significant changes", [&] { manager->startMonitoringSignificantLocationChanges(); },
         [&] { manager->stopMonitoringSignificantLocationChanges(); },
         [&] { return manager->isMonitoringSignificantLocationChanges(); },
         [&] { return core->isMonitoringSignificantLocationChanges(); },
         "Cannot stop monitoring significant location changes, they are not currently being monitored (use "
         "isMonitoringSignificantLocationChanges to check)"},
        // A region of the same identifier counts as the same region.
        {"region", [&] { manager->startMonitoringForRegion(region); }, [&] { manager->stopMonitoringForRegion(sameRegion); },
         [&] { return manager->isMonitoringRegion(region); }, [&] { return core->monitoredRegions()->count() == 1; },
         "Cannot stop monitoring for region: CLCircularRegion (identifier:'market', center:<+48.00500000,+11.00000000>, "
         "radius:100.00), it is not currently being monitored (use isMonitoringRegion to check)"},
    };
    for (const Service& service : services) {
        SCOPED_TRACE(service.name);
        service.start();
        service.start();
        service.stop();
        EXPECT_TRUE(service.counted());
        EXPECT_TRUE(service.running());
        service.stop();
        EXPECT_FALSE(service.counted());
        EXPECT_FALSE(service.running());
        try {
            service.stop();  // a stop without a start is a misuse: it raises, and nothing changes
            ADD_FAILURE() << "nothing raised";
        } catch (const KLogicException& e) {
            EXPECT_EQ(e.reasonText(), service.message);
        }
        EXPECT_FALSE(service.counted());
        service.start();
        EXPECT_TRUE(service.running());  // one start is enough again
        service.stop();
    }
}

TEST_F(KAFLocationManagerTest, TwoUsersFollowAReplayedTrackThroughARegion) {
    set("KAF.context.components.locationManager.CLLocationManager.distanceFilter", ns(-1));
    Ref<KAFLocationManager> manager = startManager();
    auto region = CLCircularRegion::regionWithCenterRadiusIdentifier({48.005, 11.0}, 100, ns("market"));
    // Two users, each starting and stopping on its own.
    manager->startUpdatingLocation();
    manager->startMonitoringForRegion(region);
    manager->startUpdatingLocation();
    manager->startMonitoringForRegion(region);
    CLLocationSource::shared().replayTrack(walk());
    advance(15);
    manager->stopUpdatingLocation();  // the first user leaves: the second still gets the fixes
    manager->stopMonitoringForRegion(region);
    advance(20);
    EXPECT_EQ(count("DidUpdateToLocationFromLocation"), 4u);
    EXPECT_EQ(count("DidEnterRegion"), 1u);
    EXPECT_EQ(count("DidExitRegion"), 1u);
    // The first fix has no old location; the later ones carry both.
    Ref<NSDictionary> first = posted[0]->userInfo();
    EXPECT_TRUE(first->objectForKey(KAFLocationManagerDidUpdateToLocationFromLocationNotificationNewLocationKey));
    EXPECT_FALSE(first->objectForKey(KAFLocationManagerDidUpdateToLocationFromLocationNotificationOldLocationKey));
    EXPECT_EQ(posted[1]->userInfo()->count(), 2u);
    for (const auto& note : posted) {
        EXPECT_EQ(note->object(), manager);
        if (note->name()->isEqualToString(KAFLocationManagerDidEnterRegionNotification)) {
            EXPECT_TRUE(note->userInfo()->objectForKey(KAFLocationManagerDidEnterRegionNotificationRegionKey)->isEqual(region));
        }
    }

    manager->stopUpdatingLocation();
    manager->stopMonitoringForRegion(region);
    posted.clear();
    CLLocationSource::shared().replayTrack(walk());
    advance(40);
    EXPECT_TRUE(posted.empty());
}

TEST_F(KAFLocationManagerTest, HeadingsAndTheirCalibrationDisplay) {
    Ref<KAFLocationManager> manager = startManager();
    manager->startUpdatingHeading();
    Ref<CLLocationManager> core = manager->CLLocationManager();
    CLLocationSource::shared().deliverHeading(CLHeading::headingWithReading(reading(10, -1)));
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0]->userInfo()->count(), 1u);  // no heading before: only the new one
    EXPECT_TRUE(core->isDisplayingHeadingCalibration());
    advance(1.9);
    EXPECT_TRUE(core->isDisplayingHeadingCalibration());
    advance(0.1);
    EXPECT_FALSE(core->isDisplayingHeadingCalibration());

    CLLocationSource::shared().deliverHeading(CLHeading::headingWithReading(reading(40, 2)));
    ASSERT_EQ(posted.size(), 2u);
    Ref<NSDictionary> second = posted[1]->userInfo();
    EXPECT_DOUBLE_EQ(as<CLHeading>(second->objectForKey(KAFLocationManagerDidUpdateHeadingNotificationOldHeadingKey))->magneticHeading(), 10);
    EXPECT_EQ(manager->heading(), core->heading());

    // An interval of 0 leaves the display to the manager's owner.
    manager->setDismissHeadingCalibrationDisplayTimeInterval(0);
    CLLocationSource::shared().deliverHeading(CLHeading::headingWithReading(reading(90, -1)));
    advance(60);
    EXPECT_TRUE(core->isDisplayingHeadingCalibration());
}

TEST_F(KAFLocationManagerTest, TheCheckInsEndAndALocationLaunchReadTheSettingsAgain) {
    enable("deviceLogin");
    set("KAF.context.components.deviceLogin.perform", ns(false));
    Ref<KAFLocationManager> manager = startManager();
    Ref<KAFDeviceLogin> login = context->deviceLogin();
    ASSERT_TRUE(login);
    context->config()->setObjectForKeyPath(ns(250), ns("KAF.context.components.locationManager.CLLocationManager.distanceFilter"));
    EXPECT_DOUBLE_EQ(manager->CLLocationManager()->distanceFilter(), 100);
    login->setState(KAFDeviceLoginSucceededState);
    context->notificationCenter()->postNotificationName(KAFDeviceLoginDidEndNotification, login, nullptr);
    EXPECT_DOUBLE_EQ(manager->CLLocationManager()->distanceFilter(), 250);

    context->config()->setObjectForKeyPath(ns(300), ns("KAF.context.components.locationManager.CLLocationManager.distanceFilter"));
    Ref<UIApplication> application = UIApplication::sharedApplication();
    NSNotificationCenter::defaultCenter()->postNotificationName(UIApplicationDidFinishLaunchingNotification, application, nullptr);
    EXPECT_DOUBLE_EQ(manager->CLLocationManager()->distanceFilter(), 250);
    NSNotificationCenter::defaultCenter()->postNotificationName(
        UIApplicationDidFinishLaunchingNotification, application,
        NSDictionary::dictionaryWithObjectForKey(ns(true), UIApplicationLaunchOptionsLocationKey));
    EXPECT_DOUBLE_EQ(manager->CLLocationManager()->distanceFilter(), 300);
}

}  // namespace
