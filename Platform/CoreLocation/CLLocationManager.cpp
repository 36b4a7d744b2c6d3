/*
 * Answers the class's questions from one process-wide System record that tests or the program
 * replace, and runs each manager's services through flags plus a list of monitored regions. A
 * manager registers with the shared location source while any flag is set or a region is
 * monitored, and leaves it when none is. Refusals and the present fix are not given to the
 * delegate inside the call but posted to the main run loop with only a weak reference to the
 * manager, so a manager freed in between hears nothing.
 */
#include "Platform/CoreLocation/CLLocationManager.h"

#include <mutex>

#include "Platform/CoreLocation/CLCircularRegion.h"
#include "Platform/CoreLocation/CLLocationSource.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(CLRegion)
K_DEFINE_CLASS(CLLocationManager)

const Ref<NSString> kCLErrorDomain = ns("kCLErrorDomain");

namespace {
// Guards the System record: readers copy it under the lock and setSystem writes it under the lock,
// so no reader sees half an update.
std::mutex systemMutex;
CLLocationManager::System& system() {
    // Made once and never freed.
    static CLLocationManager::System* instance = new CLLocationManager::System;
    return *instance;
}
// Returns a copy, so each question sees one consistent record even while setSystem runs.
CLLocationManager::System current() {
    std::lock_guard lock(systemMutex);
    return system();
}

Ref<NSError> locationError(CLError code) { return NSError::errorWithDomain(kCLErrorDomain, code, nullptr); }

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
// Defaults to false, so without an override the calibration display never shows.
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
    // A null class, a class outside CLRegion, or a system without region monitoring gives false;
    // whether the region is circular is checked only by startMonitoringForRegion.
    return regionClass && regionClass->isSubclassOfClass(CLRegion::classObject()) && current().regionMonitoringAvailable;
}
CLAuthorizationStatus CLLocationManager::authorizationStatus() { return current().authorizationStatus; }

void CLLocationManager::setSystem(const System& value) {
    std::lock_guard lock(systemMutex);
    system() = value;
}

// Also drops the source's managers, last fix, heading and replay, so a test starts from nothing.
void CLLocationManager::resetSystem() {
    setSystem(System{});
    CLLocationSource::shared().reset();
}

// In System's field order: services, heading, significant changes, regions, then the status.
void CLLocationManager::enableSystem() { setSystem({true, true, true, true, kCLAuthorizationStatusAuthorizedAlways}); }

// ---------------------------------------------------------------------------------------------------
// The services.

bool CLLocationManager::authorised() const {
    // Both the switch and the status count: with services off even AuthorizedAlways is refused,
    // and NotDetermined, Restricted and Denied are refused too.
    CLAuthorizationStatus status = authorizationStatus();
    return locationServicesEnabled() &&
           (status == kCLAuthorizationStatusAuthorizedAlways || status == kCLAuthorizationStatusAuthorizedWhenInUse);
}

void CLLocationManager::fail(const Ref<NSError>& error) {
    // The platform reports refusals later, on the manager's run loop.
    Weak<CLLocationManager> weak = weakSelf<CLLocationManager>();
    // The block holds the error and a weak reference; if the manager is gone or has no delegate by
    // then, the error is dropped.
    NSRunLoop::mainRunLoop()->performBlock([weak, error] {
        auto me = weak.lock();
        auto delegate = me ? me->delegate() : nullptr;
        if (delegate) delegate->locationManagerDidFailWithError(me, error);
    });
}

void CLLocationManager::updateRegistration() {
    // Any one running service or monitored region keeps the manager registered; for example,
    // stopping location while a region is watched leaves it registered.
    bool active = updatingLocation_ || updatingHeading_ || monitoringSignificantChanges_ || !regions_.empty();
    if (active) {
        CLLocationSource::shared().addManager(self<CLLocationManager>());
    } else {
        // Removing a manager that was never added changes nothing beyond pruning freed entries.
        CLLocationSource::shared().removeManager(this);
    }
}

void CLLocationManager::startUpdatingLocation() {
    // Refusal is checked before the already-running test, so a start after authorisation is
    // withdrawn reports the error even while updates are on.
    if (!authorised()) return fail(locationError(kCLErrorDenied));
    // A second start neither registers again nor posts the present fix again.
    if (updatingLocation_) return;
    updatingLocation_ = true;
    updateRegistration();
    // The present fix, when the device has one, comes soon after the start.
    if (Ref<CLLocation> present = CLLocationSource::shared().location()) {
        Weak<CLLocationManager> weak = weakSelf<CLLocationManager>();
        NSRunLoop::mainRunLoop()->performBlock([weak, present] {
            // Skipped if updates stopped before the block ran, or if the source already delivered
            // this same fix object to the manager.
            if (auto me = weak.lock(); me && me->updatingLocation_ && me->location_ != present) me->receiveLocation(present);
        });
    }
}

void CLLocationManager::stopUpdatingLocation() {
    updatingLocation_ = false;
    updateRegistration();
}

void CLLocationManager::startUpdatingHeading() {
    // No authorisation check and no error: without a compass the call just returns.
    if (!headingAvailable()) return;
    updatingHeading_ = true;
    updateRegistration();
}

void CLLocationManager::stopUpdatingHeading() {
    updatingHeading_ = false;
    updateRegistration();
}

void CLLocationManager::startMonitoringSignificantLocationChanges() {
    // Unavailable monitoring is reported as kCLErrorDenied too, even when the application is
    // authorised.
    if (!authorised() || !significantLocationChangeMonitoringAvailable()) return fail(locationError(kCLErrorDenied));
    if (monitoringSignificantChanges_) return;
    monitoringSignificantChanges_ = true;
    // Cleared so that the first fix after a start is always reported as a significant change.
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
        // Authorised means the region or the system could not be monitored (failure); otherwise it
        // is a denial.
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
    // A set of the monitored regions; their inside flags are not exposed.
    auto regions = NSMutableSet::set();
    for (const MonitoredRegion& monitored : regions_) regions->addObject(monitored.region);
    return regions;
}
