#include "Platform/CoreLocation/CLLocationManager.h"

#include <cmath>
#include <mutex>

#include "Platform/CoreLocation/CLCircularRegion.h"
#include "Platform/CoreLocation/CLHeading.h"
#include "Platform/CoreLocation/CLLocation.h"
#include "Platform/CoreLocation/CLLocationSource.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(CLRegion)
K_DEFINE_CLASS(CLLocationManager)

const Ref<NSString> kCLErrorDomain = ns("kCLErrorDomain");

namespace {
// How far a fix must be from the last one reported as a significant change.
constexpr double kSignificantChangeDistance = 500;

std::mutex systemMutex;
CLLocationManager::System& system() {
    static CLLocationManager::System* instance = new CLLocationManager::System;
    return *instance;
}
CLLocationManager::System current() {
    std::lock_guard lock(systemMutex);
    return system();
}

Ref<NSError> locationError(CLError code) { return NSError::errorWithDomain(kCLErrorDomain, code, nullptr); }

// The turn between two directions in degrees, 0 to 180.
double turnBetween(double a, double b) {
    double turn = std::fmod(std::fabs(a - b), 360.0);
    return turn > 180 ? 360 - turn : turn;
}
}  // namespace

// ---------------------------------------------------------------------------------------------------
// The delegate's defaults.

void CLLocationManagerDelegate::locationManagerDidUpdateToLocationFromLocation(const Ref<CLLocationManager>&,
                                                                               const Ref<CLLocation>&,
                                                                               const Ref<CLLocation>&) {}
void CLLocationManagerDelegate::locationManagerDidUpdateHeading(const Ref<CLLocationManager>&, const Ref<CLHeading>&) {}
void CLLocationManagerDelegate::locationManagerDidEnterRegion(const Ref<CLLocationManager>&, const Ref<CLRegion>&) {}
void CLLocationManagerDelegate::locationManagerDidExitRegion(const Ref<CLLocationManager>&, const Ref<CLRegion>&) {}
void CLLocationManagerDelegate::locationManagerDidFailWithError(const Ref<CLLocationManager>&, const Ref<NSError>&) {}
void CLLocationManagerDelegate::locationManagerMonitoringDidFailForRegionWithError(const Ref<CLLocationManager>&,
                                                                                   const Ref<CLRegion>&,
                                                                                   const Ref<NSError>&) {}
bool CLLocationManagerDelegate::locationManagerShouldDisplayHeadingCalibration(const Ref<CLLocationManager>&) {
    return false;
}

// ---------------------------------------------------------------------------------------------------
// What the system offers.

Ref<CLLocationManager> CLLocationManager::manager() {
    auto manager = make<CLLocationManager>();
    manager->init();
    return manager;
}

bool CLLocationManager::locationServicesEnabled() { return current().servicesEnabled; }
bool CLLocationManager::headingAvailable() { return current().headingAvailable; }
bool CLLocationManager::significantLocationChangeMonitoringAvailable() {
    return current().significantChangeMonitoringAvailable;
}
bool CLLocationManager::isMonitoringAvailableForClass(const Class& regionClass) {
    return regionClass && regionClass->isSubclassOfClass(CLRegion::classObject()) && current().regionMonitoringAvailable;
}
CLAuthorizationStatus CLLocationManager::authorizationStatus() { return current().authorizationStatus; }

void CLLocationManager::setSystem(const System& value) {
    std::lock_guard lock(systemMutex);
    system() = value;
}

void CLLocationManager::resetSystem() {
    setSystem(System{});
    CLLocationSource::shared().reset();
}

void CLLocationManager::enableSystem() { setSystem({true, true, true, true, kCLAuthorizationStatusAuthorizedAlways}); }

// ---------------------------------------------------------------------------------------------------
// The services.

bool CLLocationManager::authorised() const {
    CLAuthorizationStatus status = authorizationStatus();
    return locationServicesEnabled() &&
           (status == kCLAuthorizationStatusAuthorizedAlways || status == kCLAuthorizationStatusAuthorizedWhenInUse);
}

void CLLocationManager::fail(const Ref<NSError>& error) {
    // The platform reports refusals later, on the manager's run loop.
    Weak<CLLocationManager> weak = weakSelf<CLLocationManager>();
    NSRunLoop::mainRunLoop()->performBlock([weak, error] {
        auto me = weak.lock();
        auto delegate = me ? me->delegate() : nullptr;
        if (delegate) delegate->locationManagerDidFailWithError(me, error);
    });
}

void CLLocationManager::updateRegistration() {
    bool active = updatingLocation_ || updatingHeading_ || monitoringSignificantChanges_ || !regions_.empty();
    if (active) {
        CLLocationSource::shared().addManager(self<CLLocationManager>());
    } else {
        CLLocationSource::shared().removeManager(this);
    }
}

void CLLocationManager::startUpdatingLocation() {
    if (!authorised()) return fail(locationError(kCLErrorDenied));
    if (updatingLocation_) return;
    updatingLocation_ = true;
    updateRegistration();
    // The present fix, when the device has one, comes soon after the start.
    if (Ref<CLLocation> present = CLLocationSource::shared().location()) {
        Weak<CLLocationManager> weak = weakSelf<CLLocationManager>();
        NSRunLoop::mainRunLoop()->performBlock([weak, present] {
            if (auto me = weak.lock(); me && me->updatingLocation_ && me->location_ != present) me->receiveLocation(present);
        });
    }
}

void CLLocationManager::stopUpdatingLocation() {
    updatingLocation_ = false;
    updateRegistration();
}

void CLLocationManager::startUpdatingHeading() {
    if (!headingAvailable()) return;
    updatingHeading_ = true;
    updateRegistration();
}

void CLLocationManager::stopUpdatingHeading() {
    updatingHeading_ = false;
    updateRegistration();
}

void CLLocationManager::startMonitoringSignificantLocationChanges() {
    if (!authorised() || !significantLocationChangeMonitoringAvailable()) return fail(locationError(kCLErrorDenied));
    if (monitoringSignificantChanges_) return;
    monitoringSignificantChanges_ = true;
    significantLocation_ = nullptr;
    updateRegistration();
}

void CLLocationManager::stopMonitoringSignificantLocationChanges() {
    monitoringSignificantChanges_ = false;
    updateRegistration();
}

void CLLocationManager::startMonitoringForRegion(const Ref<CLRegion>& region) {
    auto circle = as<CLCircularRegion>(region);
    if (!circle || !isMonitoringAvailableForClass(region->getClass()) || !authorised()) {
        Weak<CLLocationManager> weak = weakSelf<CLLocationManager>();
        Ref<NSError> error = locationError(authorised() ? kCLErrorRegionMonitoringFailure : kCLErrorRegionMonitoringDenied);
        NSRunLoop::mainRunLoop()->performBlock([weak, region, error] {
            auto me = weak.lock();
            auto delegate = me ? me->delegate() : nullptr;
            if (delegate) delegate->locationManagerMonitoringDidFailForRegionWithError(me, region, error);
        });
        return;
    }
    // A region of the same identifier is replaced, and starts outside again.
    std::erase_if(regions_, [&](const MonitoredRegion& monitored) { return monitored.region->isEqual(circle); });
    regions_.push_back({circle, false});
    updateRegistration();
}

void CLLocationManager::stopMonitoringForRegion(const Ref<CLRegion>& region) {
    std::erase_if(regions_, [&](const MonitoredRegion& monitored) { return monitored.region->isEqual(region); });
    updateRegistration();
}

Ref<NSSet> CLLocationManager::monitoredRegions() const {
    auto regions = NSMutableSet::set();
    for (const MonitoredRegion& monitored : regions_) regions->addObject(monitored.region);
    return regions;
}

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
