// What a manager does with the source's fixes and headings: the filters, significant changes and region
// crossings, each told to the delegate.
#include "Platform/CoreLocation/CLLocationManager.h"

#include <cmath>
#include <vector>

#include "Platform/CoreLocation/CLCircularRegion.h"
#include "Platform/CoreLocation/CLHeading.h"
#include "Platform/CoreLocation/CLLocation.h"

namespace {

// How far a fix must be from the last one reported as a significant change.
constexpr double kSignificantChangeDistance = 500;

// The turn between two directions in degrees, 0 to 180.
double turnBetween(double a, double b) {
    double turn = std::fmod(std::fabs(a - b), 360.0);
    return turn > 180 ? 360 - turn : turn;
}

}  // namespace

void CLLocationManager::receiveLocation(const Ref<CLLocation>& location) {
    auto me = self<CLLocationManager>();
    bool reported = false;
    auto report = [&] {
        if (reported) return;
        reported = true;
        Ref<CLLocation> old = location_;
        location_ = location;
        if (auto d = delegate()) d->locationManagerDidUpdateToLocationFromLocation(me, location, old);
    };
    if (updatingLocation_ &&
        (distanceFilter_ <= 0 || !location_ || location->distanceFromLocation(*location_) >= distanceFilter_)) {
        report();
    }
    if (monitoringSignificantChanges_ &&
        (!significantLocation_ || location->distanceFromLocation(*significantLocation_) >= kSignificantChangeDistance)) {
        significantLocation_ = location;
        report();
    }
    // A delegate may stop monitoring a region while hearing of another.
    std::vector<Ref<CLCircularRegion>> crossed;
    std::vector<bool> entered;
    for (MonitoredRegion& monitored : regions_) {
        bool inside = monitored.region->containsCoordinate(location->coordinate());
        if (inside == monitored.inside) continue;
        monitored.inside = inside;
        crossed.push_back(monitored.region);
        entered.push_back(inside);
    }
    for (size_t i = 0; i < crossed.size(); ++i) {
        auto d = delegate();
        if (!d) break;
        if (entered[i]) {
            d->locationManagerDidEnterRegion(me, crossed[i]);
        } else {
            d->locationManagerDidExitRegion(me, crossed[i]);
        }
    }
}

void CLLocationManager::receiveHeading(const Ref<CLHeading>& heading) {
    if (!updatingHeading_) return;
    auto me = self<CLLocationManager>();
    // A heading of unknown accuracy means the compass needs calibrating: the delegate may allow the display.
    if (heading->headingAccuracy() < 0 && !displayingHeadingCalibration_) {
        auto d = delegate();
        displayingHeadingCalibration_ = d && d->locationManagerShouldDisplayHeadingCalibration(me);
    }
    if (headingFilter_ > 0 && heading_ && turnBetween(heading->magneticHeading(), heading_->magneticHeading()) < headingFilter_) {
        return;
    }
    heading_ = heading;
    if (auto d = delegate()) d->locationManagerDidUpdateHeading(me, heading);
}
