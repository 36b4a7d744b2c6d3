#pragma once
// A location fix: coordinate, altitude, horizontal and vertical accuracy (metres; a negative accuracy
// means the value is not known) and the time of the fix.

#include "Platform/Foundation/NSObject.h"

using CLLocationDegrees = double;
using CLLocationDistance = double;
using CLLocationAccuracy = double;

struct CLLocationCoordinate2D {
    CLLocationDegrees latitude = 0;
    CLLocationDegrees longitude = 0;
};
inline CLLocationCoordinate2D CLLocationCoordinate2DMake(CLLocationDegrees latitude, CLLocationDegrees longitude) {
    return {latitude, longitude};
}

class CLLocation : public NSObject {
    K_CLASS(CLLocation, NSObject)
    // At the coordinate, altitude 0, horizontal accuracy 0, vertical accuracy -1 (not known), now.
    static Ref<CLLocation> locationWithLatitudeLongitude(CLLocationDegrees latitude, CLLocationDegrees longitude);
    static Ref<CLLocation> locationWithCoordinate(CLLocationCoordinate2D coordinate, CLLocationDistance altitude,
                                                  CLLocationAccuracy horizontalAccuracy,
                                                  CLLocationAccuracy verticalAccuracy, const Ref<NSDate>& timestamp);

    CLLocationCoordinate2D coordinate() const { return coordinate_; }
    CLLocationDistance altitude() const { return altitude_; }
    CLLocationAccuracy horizontalAccuracy() const { return horizontalAccuracy_; }
    CLLocationAccuracy verticalAccuracy() const { return verticalAccuracy_; }
    const Ref<NSDate>& timestamp() const { return timestamp_; }

    // "<+latitude,+longitude> +/- h m (alt a m +/- v m) @ timestamp"
    Ref<NSString> description() const override;

protected:
    CLLocation() = default;

private:
    CLLocationCoordinate2D coordinate_;
    CLLocationDistance altitude_ = 0;
    CLLocationAccuracy horizontalAccuracy_ = 0;
    CLLocationAccuracy verticalAccuracy_ = -1;
    Ref<NSDate> timestamp_;
};
