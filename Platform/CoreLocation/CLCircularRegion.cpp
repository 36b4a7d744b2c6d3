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
    return NSString::stringWithFormat("CLCircularRegion (identifier:'%@', center:<%+.8f,%+.8f>, radius:%.2f)",
                                      identifier_, center_.latitude, center_.longitude, radius_);
}

bool CLCircularRegion::containsCoordinate(CLLocationCoordinate2D coordinate) const {
    return CLLocationCoordinateDistance(center_, coordinate) <= radius_;
}

NSUInteger CLCircularRegion::hash() const { return identifier_ ? identifier_->hash() : 0; }

bool CLCircularRegion::isEqualToObject(const NSObject& other) const {
    auto* region = dynamic_cast<const CLCircularRegion*>(&other);
    if (!region) return false;
    return identifier_ ? identifier_->isEqual(region->identifier_) : !region->identifier_;
}
