#pragma once
// The location manager, as far as the system uses it yet: the class's questions about what the device's
// location services offer. The headless device has no location hardware: every answer is NO (and the
// authorisation not determined) until the program or a test sets what the system offers.

#include "Platform/Foundation/NSObject.h"

enum CLAuthorizationStatus : int {
    kCLAuthorizationStatusNotDetermined = 0,
    kCLAuthorizationStatusRestricted = 1,
    kCLAuthorizationStatusDenied = 2,
    kCLAuthorizationStatusAuthorizedAlways = 3,
    kCLAuthorizationStatusAuthorizedWhenInUse = 4,
};

// A region that can be monitored.
class CLRegion : public NSObject {
    K_CLASS(CLRegion, NSObject)

protected:
    CLRegion() = default;
};

class CLLocationManager : public NSObject {
    K_CLASS(CLLocationManager, NSObject)
    static Ref<CLLocationManager> manager();
    void init() {}

    static bool locationServicesEnabled();
    static bool headingAvailable();
    static bool significantLocationChangeMonitoringAvailable();
    // Whether regions of the class (CLRegion or a subclass) can be monitored.
    static bool isMonitoringAvailableForClass(const Class& regionClass);
    static CLAuthorizationStatus authorizationStatus();

    // What the system offers.
    struct System {
        bool servicesEnabled = false;
        bool headingAvailable = false;
        bool significantChangeMonitoringAvailable = false;
        bool regionMonitoringAvailable = false;
        CLAuthorizationStatus authorizationStatus = kCLAuthorizationStatusNotDetermined;
    };
    static void setSystem(const System& system);
    // Nothing offered.
    static void resetSystem() { setSystem(System{}); }

protected:
    CLLocationManager() = default;
};
