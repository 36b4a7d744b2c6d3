#pragma once
// A compass reading: magnetic and true heading and their accuracy (degrees), the raw geomagnetic
// values on the three axes (microteslas) and the time of the reading.

#include "Platform/Foundation/NSObject.h"

using CLLocationDirection = double;
using CLHeadingComponentValue = double;

class CLHeading : public NSObject {
    K_CLASS(CLHeading, NSObject)
    struct Reading {
        CLLocationDirection magneticHeading = 0;
        CLLocationDirection trueHeading = -1;  // negative: not known
        CLLocationDirection headingAccuracy = -1;
        CLHeadingComponentValue x = 0, y = 0, z = 0;
    };
    // The device's reading (the location manager's, or a test's), taken now unless a time is given.
    static Ref<CLHeading> headingWithReading(const Reading& reading, const Ref<NSDate>& timestamp = nullptr);

    CLLocationDirection magneticHeading() const { return reading_.magneticHeading; }
    CLLocationDirection trueHeading() const { return reading_.trueHeading; }
    CLLocationDirection headingAccuracy() const { return reading_.headingAccuracy; }
    CLHeadingComponentValue x() const { return reading_.x; }
    CLHeadingComponentValue y() const { return reading_.y; }
    CLHeadingComponentValue z() const { return reading_.z; }
    const Ref<NSDate>& timestamp() const { return timestamp_; }

    // "magneticHeading m trueHeading t accuracy a x x y y z z @ timestamp"
    Ref<NSString> description() const override;

protected:
    CLHeading() = default;

private:
    Reading reading_;
    Ref<NSDate> timestamp_;
};
