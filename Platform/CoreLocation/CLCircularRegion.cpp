/*
 * Builds an immutable circular region from a centre, a radius and an identifier, and formats it
 * for logs with signed eight-decimal coordinates and a two-decimal radius.
 */
#include "Platform/CoreLocation/CLCircularRegion.h"

#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(CLCircularRegion)

Ref<CLCircularRegion> CLCircularRegion::regionWithCenterRadiusIdentifier(CLLocationCoordinate2D center,
                                                                         CLLocationDistance radius,
                                                                         const Ref<NSString>& identifier) {
    auto region = make<CLCircularRegion>();
    region->center_ = center;
    region->radius_ = radius;
    region->identifier_ = identifier;
    return region;
}

Ref<NSString> CLCircularRegion::description() const {
    // For example, a centre of 51.5, -0.12 prints as <+51.50000000,-0.12000000>.
    return NSString::stringWithFormat("CLCircularRegion (identifier:'%@', center:<%+.8f,%+.8f>, radius:%.2f)",
                                      identifier_, center_.latitude, center_.longitude, radius_);
}
