#pragma once
// A location fix: coordinate, altitude, horizontal and vertical accuracy (metres; a negative accuracy
// means the value is not known), course (degrees from true north) and speed (metres per second), each
// negative when not known, and the time of the fix.

#include "Platform/Foundation/NSObject.h"

using CLLocationDegrees = double;
using CLLocationDistance = double;
using CLLocationAccuracy = double;
using CLLocationDirection = double;
using CLLocationSpeed = double;

struct CLLocationCoordinate2D {
    CLLocationDegrees latitude = 0;
    CLLocationDegrees longitude = 0;
};
inline CLLocationCoordinate2D CLLocationCoordinate2DMake(CLLocationDegrees latitude, CLLocationDegrees longitude) {
    return {latitude, longitude};
}

// The great-circle distance between two coordinates in metres.
CLLocationDistance CLLocationCoordinateDistance(CLLocationCoordinate2D from, CLLocationCoordinate2D to);

class CLLocation : public NSObject {
    K_CLASS(CLLocation, NSObject)
    // At the coordinate, altitude 0, horizontal accuracy 0, vertical accuracy -1 (not known), now.
    static Ref<CLLocation> locationWithLatitudeLongitude(CLLocationDegrees latitude, CLLocationDegrees longitude);
    static Ref<CLLocation> locationWithCoordinate(CLLocationCoordinate2D coordinate, CLLocationDistance altitude,
                                                  CLLocationAccuracy horizontalAccuracy,
                                                  CLLocationAccuracy verticalAccuracy, const Ref<NSDate>& timestamp);
    static Ref<CLLocation> locationWithCoordinate(CLLocationCoordinate2D coordinate, CLLocationDistance altitude,
                                                  CLLocationAccuracy horizontalAccuracy,
                                                  CLLocationAccuracy verticalAccuracy, CLLocationDirection course,
                                                  CLLocationSpeed speed, const Ref<NSDate>& timestamp);

    CLLocationCoordinate2D coordinate() const { return coordinate_; }
    CLLocationDistance altitude() const { return altitude_; }
    CLLocationAccuracy horizontalAccuracy() const { return horizontalAccuracy_; }
    CLLocationAccuracy verticalAccuracy() const { return verticalAccuracy_; }
    CLLocationDirection course() const { return course_; }
    CLLocationSpeed speed() const { return speed_; }
    const Ref<NSDate>& timestamp() const { return timestamp_; }

    // The great-circle distance to the other location in metres (on a sphere of the Earth's mean radius).
    CLLocationDistance distanceFromLocation(const CLLocation& other) const;

    // "<+latitude,+longitude> +/- h m (alt a m +/- v m) @ timestamp"
    Ref<NSString> description() const override;

protected:
    CLLocation() = default;

private:
    CLLocationCoordinate2D coordinate_;
    CLLocationDistance altitude_ = 0;
    CLLocationAccuracy horizontalAccuracy_ = 0;
    CLLocationAccuracy verticalAccuracy_ = -1;
    CLLocationDirection course_ = -1;
    CLLocationSpeed speed_ = -1;
    Ref<NSDate> timestamp_;
};
