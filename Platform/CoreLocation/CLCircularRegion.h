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
    // Whether the coordinate lies within the radius of the centre (great-circle distance).
    bool containsCoordinate(CLLocationCoordinate2D coordinate) const;

    // "CLCircularRegion (identifier:'i', center:<+lat,+lon>, radius:r)"
    Ref<NSString> description() const override;
    // Regions are known by their identifiers, as the platform keeps them: two regions of one identifier
    // are the same region.
    NSUInteger hash() const override;

protected:
    CLCircularRegion() = default;
    bool isEqualToObject(const NSObject& other) const override;

private:
    CLLocationCoordinate2D center_;
    CLLocationDistance radius_ = 0;
    Ref<NSString> identifier_;
};
