#pragma once
// A circular region: a centre, a radius in metres and the identifier its owner knows it by.

#include "Platform/CoreLocation/CLLocation.h"
#include "Platform/CoreLocation/CLLocationManager.h"

class CLCircularRegion : public CLRegion {
    K_CLASS(CLCircularRegion, CLRegion)
    static Ref<CLCircularRegion> regionWithCenterRadiusIdentifier(CLLocationCoordinate2D center,
                                                                  CLLocationDistance radius,
                                                                  const Ref<NSString>& identifier);

    CLLocationCoordinate2D center() const { return center_; }
    CLLocationDistance radius() const { return radius_; }
    const Ref<NSString>& identifier() const { return identifier_; }

    // "CLCircularRegion (identifier:'i', center:<+lat,+lon>, radius:r)"
    Ref<NSString> description() const override;

protected:
    CLCircularRegion() = default;

private:
    CLLocationCoordinate2D center_;
    CLLocationDistance radius_ = 0;
    Ref<NSString> identifier_;
};
