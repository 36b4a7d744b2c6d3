#include "Platform/CoreLocation/CLLocation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(CLLocation)

Ref<CLLocation> CLLocation::locationWithLatitudeLongitude(CLLocationDegrees latitude, CLLocationDegrees longitude) {
    return locationWithCoordinate({latitude, longitude}, 0, 0, -1, NSDate::date());
}

Ref<CLLocation> CLLocation::locationWithCoordinate(CLLocationCoordinate2D coordinate, CLLocationDistance altitude,
                                                   CLLocationAccuracy horizontalAccuracy,
                                                   CLLocationAccuracy verticalAccuracy, const Ref<NSDate>& timestamp) {
    return locationWithCoordinate(coordinate, altitude, horizontalAccuracy, verticalAccuracy, -1, -1, timestamp);
}

Ref<CLLocation> CLLocation::locationWithCoordinate(CLLocationCoordinate2D coordinate, CLLocationDistance altitude,
                                                   CLLocationAccuracy horizontalAccuracy,
                                                   CLLocationAccuracy verticalAccuracy, CLLocationDirection course,
                                                   CLLocationSpeed speed, const Ref<NSDate>& timestamp) {
    auto location = make<CLLocation>();
    location->course_ = course;
    location->speed_ = speed;
    location->coordinate_ = coordinate;
    location->altitude_ = altitude;
    location->horizontalAccuracy_ = horizontalAccuracy;
    location->verticalAccuracy_ = verticalAccuracy;
    location->timestamp_ = timestamp ? timestamp : NSDate::date();
    return location;
}

CLLocationDistance CLLocationCoordinateDistance(CLLocationCoordinate2D from, CLLocationCoordinate2D to) {
    // The haversine formula, steady for short distances.
    constexpr double kEarthRadius = 6'371'008.8;  // metres, the mean radius
    constexpr double kRadians = std::numbers::pi / 180;
    double dLatitude = (to.latitude - from.latitude) * kRadians;
    double dLongitude = (to.longitude - from.longitude) * kRadians;
    double a = std::sin(dLatitude / 2) * std::sin(dLatitude / 2) +
               std::cos(from.latitude * kRadians) * std::cos(to.latitude * kRadians) * std::sin(dLongitude / 2) *
                   std::sin(dLongitude / 2);
    return 2 * kEarthRadius * std::asin(std::sqrt(std::clamp(a, 0.0, 1.0)));
}

CLLocationDistance CLLocation::distanceFromLocation(const CLLocation& other) const {
    return CLLocationCoordinateDistance(coordinate_, other.coordinate_);
}

Ref<NSString> CLLocation::description() const {
    return NSString::stringWithFormat("<%+.8f,%+.8f> +/- %.2fm (alt %.2fm +/- %.2fm) @ %@", coordinate_.latitude,
                                      coordinate_.longitude, horizontalAccuracy_, altitude_, verticalAccuracy_,
                                      timestamp_);
}
