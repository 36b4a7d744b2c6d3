/*
 * Makes location fixes, stamping each with the current time when none is given, and formats them
 * for logs.
 */
#include "Platform/CoreLocation/CLLocation.h"

#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(CLLocation)

Ref<CLLocation> CLLocation::locationWithLatitudeLongitude(CLLocationDegrees latitude, CLLocationDegrees longitude) {
    // Horizontal accuracy 0 and vertical accuracy -1, so the altitude counts as not known.
    return locationWithCoordinate({latitude, longitude}, 0, 0, -1, NSDate::date());
}

Ref<CLLocation> CLLocation::locationWithCoordinate(CLLocationCoordinate2D coordinate, CLLocationDistance altitude,
                                                   CLLocationAccuracy horizontalAccuracy,
                                                   CLLocationAccuracy verticalAccuracy, const Ref<NSDate>& timestamp) {
    auto location = make<CLLocation>();
    location->coordinate_ = coordinate;
    location->altitude_ = altitude;
    location->horizontalAccuracy_ = horizontalAccuracy;
    location->verticalAccuracy_ = verticalAccuracy;
    // Same rule as for headings: a nil timestamp becomes now, so timestamp() is never nil for a
    // fix made here.
    location->timestamp_ = timestamp ? timestamp : NSDate::date();
    return location;
}

Ref<NSString> CLLocation::description() const {
    // Accuracies print as given, so an unknown vertical accuracy shows as -1.00m.
    return NSString::stringWithFormat("<%+.8f,%+.8f> +/- %.2fm (alt %.2fm +/- %.2fm) @ %@", coordinate_.latitude,
                                      coordinate_.longitude, horizontalAccuracy_, altitude_, verticalAccuracy_,
                                      timestamp_);
}
