/*
 * Drives location managers from a recorded GPX track under virtual time and writes every delegate
 * callback as a line of text, so each test compares the exact order of callbacks in one
 * expectation. readGPX turns the track text into points or a message; replayTrack hands the points
 * to the shared source, which delivers them at the track's pace as the clock is advanced; the
 * manager then applies distance, significant-change, region and heading filters before calling its
 * delegate. SetUp turns the system's services on and attaches the recorder to each test's own
 * manager.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Platform/CoreLocation/CLCircularRegion.h"
#include "Platform/CoreLocation/CLHeading.h"
#include "Platform/CoreLocation/CLLocation.h"
#include "Platform/CoreLocation/CLLocationManager.h"
#include "Platform/CoreLocation/CLLocationSource.h"
#include "Platform/UIKit/UIApplication.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/VirtualTime.h"

namespace {

// A walk north along the meridian 11 E from 48 N: 222 m, 556 m and 1112 m from the start, ten seconds apart
// (the last point without a time, one second after the one before), with a course on the first two.
const std::string kTrack = R"(<?xml version="1.0" encoding="UTF-8"?>
<gpx version="1.1" creator="test" xmlns="http://www.topografix.com/GPX/1/1">
  <trk><name>walk</name><trkseg>
    <trkpt lat="48.0000" lon="11.0"><ele>500</ele><time>2020-01-01T10:00:00Z</time><course>0</course><speed>1.4</speed></trkpt>
    <trkpt lat="48.0020" lon="11.0"><time>2020-01-01T10:00:10Z</time><extensions><course>90</course></extensions></trkpt>
    <trkpt lat="48.0050" lon="11.0"><time>2020-01-01T10:00:20Z</time></trkpt>
    <trkpt lat="48.0100" lon="11.0"/>
  </trkseg></trk>
</gpx>)";

// Keeps every fix in locations as well, so that fields the text leaves out can still be checked.
class RecordingLocationDelegate : public CLLocationManagerDelegate {
public:
    void locationManagerDidUpdateToLocationFromLocation(const Ref<CLLocationManager>&, const Ref<CLLocation>& location,
                                                        const Ref<CLLocation>& old) override {
        // The latitude is printed to four places, and "from nothing" stands for the first fix,
        // which has no earlier one.
        events.push_back(NSString::stringWithFormat("fix %.4f from %@", location->coordinate().latitude,
                                                    old ? NSString::stringWithFormat("%.4f", old->coordinate().latitude) : ns("nothing"))
                             ->utf8());
        locations.push_back(location);
    }
    void locationManagerDidUpdateHeading(const Ref<CLLocationManager>&, const Ref<CLHeading>& heading) override {
        // The cast cuts the heading to whole degrees.
        events.push_back("heading " + std::to_string(static_cast<int>(heading->magneticHeading())));
    }
    void locationManagerDidEnterRegion(const Ref<CLLocationManager>&, const Ref<CLRegion>& region) override {
        // The cast assumes a circular region; the tests here monitor only circular ones.
        events.push_back("enter " + as<CLCircularRegion>(region)->identifier()->utf8());
    }
    void locationManagerDidExitRegion(const Ref<CLLocationManager>&, const Ref<CLRegion>& region) override {
        events.push_back("exit " + as<CLCircularRegion>(region)->identifier()->utf8());
    }
    void locationManagerDidFailWithError(const Ref<CLLocationManager>&, const Ref<NSError>& error) override {
        events.push_back("error " + std::to_string(error->code()));
    }
    void locationManagerMonitoringDidFailForRegionWithError(const Ref<CLLocationManager>&, const Ref<CLRegion>&,
                                                            const Ref<NSError>& error) override {
        events.push_back("region error " + std::to_string(error->code()));
    }
    // Records that it was asked and answers with allowCalibration, which is true unless a test
    // changes it.
    bool locationManagerShouldDisplayHeadingCalibration(const Ref<CLLocationManager>&) override {
        events.push_back("calibrate?");
        return allowCalibration;
    }
    std::vector<std::string> events;
    std::vector<Ref<CLLocation>> locations;
    bool allowCalibration = true;
};

class LocationSourceTest : public VirtualTimeTest {
protected:
    void SetUp() override {
        CLLocationManager::enableSystem();
        manager->setDelegate(delegate);
    }
    // Reads kTrack afresh for each replay; a failed read's ASSERT_TRUE only leaves this helper, so
    // the test goes on without a replay.
    void replay() {
        std::vector<CLTrackPoint> points;
        std::string message;
        ASSERT_TRUE(CLLocationSource::readGPX(kTrack.data(), kTrack.size(), points, message)) << message;
        CLLocationSource::shared().replayTrack(points);
    }
    using Events = std::vector<std::string>;
    Ref<CLLocationManager> manager = CLLocationManager::manager();
    std::shared_ptr<RecordingLocationDelegate> delegate = std::make_shared<RecordingLocationDelegate>();
};

// The track's times are read as seconds since 1970; a point without a time gets NaN, and a point
// without a course gets -1.
TEST_F(LocationSourceTest, ReadsTheTracksPointsAndRefusesWhatIsNotATrack) {
    std::vector<CLTrackPoint> points;
    std::string message;
    ASSERT_TRUE(CLLocationSource::readGPX(kTrack.data(), kTrack.size(), points, message)) << message;
    ASSERT_EQ(points.size(), 4u);
    EXPECT_DOUBLE_EQ(points[0].coordinate.latitude, 48.0);
    EXPECT_DOUBLE_EQ(points[0].elevation, 500);
    EXPECT_DOUBLE_EQ(points[0].time, 1577872800);
    EXPECT_DOUBLE_EQ(points[0].speed, 1.4);
    // The course of the second point is found inside its extensions element.
    EXPECT_DOUBLE_EQ(points[1].course, 90);
    EXPECT_TRUE(std::isnan(points[3].time));
    EXPECT_EQ(points[3].course, -1);

    auto gpx = [](const std::string& body) { return "<gpx><trk><trkseg>" + body + "</trkseg></trk></gpx>"; };
    const std::pair<std::string, std::string> refused[] = {
        {"not xml <", "not XML"},
        {"<kml><trkpt lat=\"1\" lon=\"2\"/></kml>", "not GPX"},
        {gpx(""), "no points"},
        {gpx("<trkpt lon=\"2\"/>"), "track point 1: no lat or lon"},
        {gpx("<trkpt lat=\"91\" lon=\"2\"/>"), "latitude \"91\""},
        {gpx("<trkpt lat=\"1\" lon=\"2\"/><trkpt lat=\"1\" lon=\"east\"/>"), "track point 2: the longitude"},
        {gpx("<trkpt lat=\"1\" lon=\"2\"><ele>high</ele></trkpt>"), "ele \"high\" is not a number"},
        {gpx("<trkpt lat=\"1\" lon=\"2\"><time>yesterday</time></trkpt>"), "not an ISO 8601 time"},
        {gpx("<trkpt lat=\"1\" lon=\"2\"><course>400</course></trkpt>"), "course"},
        // An external entity is neither loaded nor expanded into the value.
        {"<!DOCTYPE gpx [<!ENTITY e SYSTEM \"file:///etc/hostname\">]>" +
             gpx("<trkpt lat=\"1\" lon=\"2\"><ele>&e;</ele></trkpt>"),
         "ele \"\" is not a number"},
    };
    // Each refusal returns false with a message naming the fault and leaves points empty, although
    // the read before it had filled them with four points.
    for (const auto& [document, expected] : refused) {
        EXPECT_FALSE(CLLocationSource::readGPX(document.data(), document.size(), points, message)) << document;
        EXPECT_NE(message.find(expected), std::string::npos) << document << ": " << message;
        EXPECT_TRUE(points.empty());
    }
    EXPECT_FALSE(CLLocationSource::readGPXFile(environment.home().root() + "/none.gpx", points, message));
}

TEST_F(LocationSourceTest, ReplaysAtThePaceOfTheTrackWithHeadingsFromTheCourse) {
    manager->startUpdatingLocation();
    manager->startUpdatingHeading();
    replay();
    // Advancing by nothing delivers the first point at once, with a heading taken from its course
    // of 0.
    advance(0);
    EXPECT_EQ(delegate->events, (Events{"fix 48.0000 from nothing", "heading 0"}));
    EXPECT_DOUBLE_EQ(delegate->locations[0]->altitude(), 500);
    EXPECT_DOUBLE_EQ(delegate->locations[0]->speed(), 1.4);
    EXPECT_DOUBLE_EQ(delegate->locations[0]->timestamp()->timeIntervalSince1970(), now());
    // The second point is due 10 seconds after the first, so at 9.9 seconds nothing more has
    // arrived.
    advance(9.9);
    EXPECT_EQ(delegate->events.size(), 2u);
    // These steps reach 10, 20 and 21 seconds: the second and third points, then the last, due one
    // second after the third as it has no time.
    advance(0.1);
    advance(10);
    advance(1);
    EXPECT_EQ(delegate->events, (Events{"fix 48.0000 from nothing", "heading 0", "fix 48.0020 from 48.0000", "heading 90",
                                        "fix 48.0050 from 48.0020", "fix 48.0100 from 48.0050"}));
    // After its last point the replay has ended, and the manager's location is that last point.
    EXPECT_FALSE(CLLocationSource::shared().isReplaying());
    EXPECT_DOUBLE_EQ(manager->location()->coordinate().latitude, 48.01);
}

TEST_F(LocationSourceTest, RegionsSignificantChangesAndTheDistanceFilter) {
    auto region = CLCircularRegion::regionWithCenterRadiusIdentifier({48.0050, 11.0}, 100, ns("square"));
    manager->startMonitoringForRegion(region);
    manager->startMonitoringSignificantLocationChanges();
    replay();
    // 25 seconds covers all four points; the region is 100 m around the third point, so it is
    // entered there and left at the fourth.
    advance(25);
    // 222 m is no significant change; 556 m is, from the start and again from there.
    EXPECT_EQ(delegate->events, (Events{"fix 48.0000 from nothing", "fix 48.0050 from 48.0000", "enter square",
                                        "fix 48.0100 from 48.0050", "exit square"}));
    // The region is found in the monitored set by its identifier alone, despite another centre and
    // radius.
    EXPECT_TRUE(manager->monitoredRegions()->containsObject(
        CLCircularRegion::regionWithCenterRadiusIdentifier({0, 0}, 1, ns("square"))));

    auto filtered = CLLocationManager::manager();
    auto filteredDelegate = std::make_shared<RecordingLocationDelegate>();
    filtered->setDelegate(filteredDelegate);
    // Fixes must be at least 300 m from the last one reported before they reach this delegate.
    filtered->setDistanceFilter(300);
    filtered->startUpdatingLocation();
    replay();
    advance(25);
    // The start reports the device's present fix; then 222 m is within the filter, 556 m is not.
    EXPECT_EQ(filteredDelegate->events, (Events{"fix 48.0100 from nothing", "fix 48.0000 from 48.0100",
                                                "fix 48.0050 from 48.0000", "fix 48.0100 from 48.0050"}));
}

TEST_F(LocationSourceTest, RefusalsWithoutServicesAndTheCalibrationDisplay) {
    // With these settings, starting location updates fails with error 1, monitoring a region fails
    // with region error 4, and starting heading updates does nothing at all.
    CLLocationManager::setSystem({true, false, true, false, kCLAuthorizationStatusDenied});
    manager->startUpdatingLocation();
    manager->startUpdatingHeading();  // no compass: nothing
    manager->startMonitoringForRegion(CLCircularRegion::regionWithCenterRadiusIdentifier({1, 1}, 5, ns("r")));
    advance(0);
    EXPECT_EQ(delegate->events, (Events{"error 1", "region error 4"}));
    EXPECT_FALSE(manager->isUpdatingLocation());

    CLLocationManager::enableSystem();
    delegate->events.clear();
    // With a filter of 5 degrees, 12 is only 2 from 10 and is dropped, while 358 is 12 away across
    // north and is delivered, so the difference wraps round.
    manager->setHeadingFilter(5);
    manager->startUpdatingHeading();
    CLHeading::Reading reading;
    reading.magneticHeading = 10;
    reading.headingAccuracy = -1;  // the compass needs calibrating
    // A negative accuracy asks the delegate about calibration before the heading itself is
    // delivered; an accuracy of 3 later does not ask again.
    CLLocationSource::shared().deliverHeading(CLHeading::headingWithReading(reading));
    EXPECT_TRUE(manager->isDisplayingHeadingCalibration());
    reading.magneticHeading = 12;  // within the filter
    CLLocationSource::shared().deliverHeading(CLHeading::headingWithReading(reading));
    reading.magneticHeading = 358;  // 12 degrees the other way round
    reading.headingAccuracy = 3;
    CLLocationSource::shared().deliverHeading(CLHeading::headingWithReading(reading));
    EXPECT_EQ(delegate->events, (Events{"calibrate?", "heading 10", "heading 358"}));
    manager->dismissHeadingCalibrationDisplay();
    EXPECT_FALSE(manager->isDisplayingHeadingCalibration());
}

TEST_F(LocationSourceTest, TheLocationEventReportsAFix) {
    // After the reset the delegate is attached again before the location event is sent.
    CLLocationManager::resetSystem();
    manager->setDelegate(delegate);
    Ref<UIApplication> application = UIApplication::sharedApplication();
    std::string message;
    // The event's text is latitude, longitude and accuracy; services become enabled, and the third
    // value becomes the fix's horizontal accuracy.
    EXPECT_TRUE(application->sendEvent("location", "52.5,13.4,65", &message)) << message;
    EXPECT_TRUE(CLLocationManager::locationServicesEnabled());
    manager->startUpdatingLocation();
    advance(0);
    ASSERT_EQ(delegate->locations.size(), 1u);
    EXPECT_DOUBLE_EQ(delegate->locations[0]->horizontalAccuracy(), 65);
    // Spaces around the values are accepted, and the accuracy may be left out.
    EXPECT_TRUE(application->sendEvent("location", " -33.9 , 151.2 ", &message)) << message;
    EXPECT_DOUBLE_EQ(delegate->locations.back()->coordinate().longitude, 151.2);
    // A missing longitude, one out of range, words, a negative accuracy, a fourth value or NaN are
    // each refused, and none of them delivers a fix.
    for (const char* bad : {"52.5", "52.5,200", "north,east", "1,2,-3", "1,2,3,4", "nan,1"}) {
        EXPECT_FALSE(application->sendEvent("location", bad, &message)) << bad;
    }
    EXPECT_EQ(delegate->locations.size(), 2u);
}

}  // namespace
