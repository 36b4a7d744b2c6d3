#pragma once
// The location manager: the class's questions about what the device's location services offer, and the
// instances through which the application asks for location and heading updates, significant location
// changes and region monitoring, with their delegate. The headless device has no location hardware:
// every answer is NO (and the authorisation not determined) until the program or a test sets what the
// system offers. Its fixes and headings come from the device's location source (CLLocationSource.h): a
// replayed GPX track, the program's "location" events, or a test. The delegate hears of them on the main
// run loop, as the platform calls it on the thread that made the manager.

#include <vector>

#include "Platform/CoreLocation/CoreLocationFwd.h"
#include "Platform/Foundation/NSObject.h"

enum CLAuthorizationStatus : int {
    kCLAuthorizationStatusNotDetermined = 0,
    kCLAuthorizationStatusRestricted = 1,
    kCLAuthorizationStatusDenied = 2,
    kCLAuthorizationStatusAuthorizedAlways = 3,
    kCLAuthorizationStatusAuthorizedWhenInUse = 4,
};

// The errors of the domain kCLErrorDomain.
extern const Ref<NSString> kCLErrorDomain;
enum CLError : NSInteger {
    kCLErrorLocationUnknown = 0,
    kCLErrorDenied = 1,
    kCLErrorRegionMonitoringDenied = 4,
    kCLErrorRegionMonitoringFailure = 5,
};

// No filter: every fix (distanceFilter) or every heading (headingFilter) is reported.
inline constexpr double kCLDistanceFilterNone = -1;
inline constexpr double kCLHeadingFilterNone = -1;
inline constexpr double kCLLocationAccuracyBest = -1;

// The device's orientation that headings are measured against (the platform's values).
enum CLDeviceOrientation : int {
    CLDeviceOrientationUnknown = 0,
    CLDeviceOrientationPortrait = 1,
    CLDeviceOrientationPortraitUpsideDown = 2,
    CLDeviceOrientationLandscapeLeft = 3,
    CLDeviceOrientationLandscapeRight = 4,
    CLDeviceOrientationFaceUp = 5,
    CLDeviceOrientationFaceDown = 6,
};

// A region that can be monitored. Regions do not change once made: a copy is the region itself.
class CLRegion : public NSObject {
    K_CLASS(CLRegion, NSObject)
    Id copy() const override { return self(); }

protected:
    CLRegion() = default;
};

// The manager's delegate. Every method is optional; the defaults do what the platform does for a delegate
// without the method (nothing; no calibration display).
class CLLocationManagerDelegate {
public:
    virtual ~CLLocationManagerDelegate() = default;
    virtual void locationManagerDidUpdateToLocationFromLocation(const Ref<CLLocationManager>& manager,
                                                                const Ref<CLLocation>& newLocation,
                                                                const Ref<CLLocation>& oldLocation);
    virtual void locationManagerDidUpdateHeading(const Ref<CLLocationManager>& manager, const Ref<CLHeading>& heading);
    virtual void locationManagerDidEnterRegion(const Ref<CLLocationManager>& manager, const Ref<CLRegion>& region);
    virtual void locationManagerDidExitRegion(const Ref<CLLocationManager>& manager, const Ref<CLRegion>& region);
    virtual void locationManagerDidFailWithError(const Ref<CLLocationManager>& manager, const Ref<NSError>& error);
    virtual void locationManagerMonitoringDidFailForRegionWithError(const Ref<CLLocationManager>& manager,
                                                                    const Ref<CLRegion>& region,
                                                                    const Ref<NSError>& error);
    // Asked when a heading arrives whose accuracy is not known (the compass needs calibrating).
    virtual bool locationManagerShouldDisplayHeadingCalibration(const Ref<CLLocationManager>& manager);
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
    // Nothing offered, and the location source without a fix or a track.
    static void resetSystem();
    // Everything offered and authorised always (a device with its location services switched on).
    static void enableSystem();

    // Not owned.
    Ref<CLLocationManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<CLLocationManagerDelegate>& delegate) { delegate_ = delegate; }

    // Metres a fix must move from the last one reported before it is reported (kCLDistanceFilterNone: all).
    double distanceFilter() const { return distanceFilter_; }
    void setDistanceFilter(double metres) { distanceFilter_ = metres; }
    // Metres; kept for the application (the source's fixes are as good as they are).
    double desiredAccuracy() const { return desiredAccuracy_; }
    void setDesiredAccuracy(double metres) { desiredAccuracy_ = metres; }
    // Degrees a heading must turn from the last one reported before it is reported (kCLHeadingFilterNone: all).
    double headingFilter() const { return headingFilter_; }
    void setHeadingFilter(double degrees) { headingFilter_ = degrees; }
    CLDeviceOrientation headingOrientation() const { return headingOrientation_; }
    void setHeadingOrientation(CLDeviceOrientation orientation) { headingOrientation_ = orientation; }

    // The last fix and heading reported to this manager; nil before the first.
    const Ref<CLLocation>& location() const { return location_; }
    const Ref<CLHeading>& heading() const { return heading_; }

    // Updates are refused (the delegate's didFailWithError, kCLErrorDenied) while the location services
    // are off or the application is not authorised; a start reports the source's present fix at once.
    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdatingLocation() const { return updatingLocation_; }
    // Nothing happens on a device without a compass.
    void startUpdatingHeading();
    void stopUpdatingHeading();
    bool isUpdatingHeading() const { return updatingHeading_; }
    // Fixes at least 500 metres from the last one reported this way (the first fix always).
    void startMonitoringSignificantLocationChanges();
    void stopMonitoringSignificantLocationChanges();
    bool isMonitoringSignificantLocationChanges() const { return monitoringSignificantChanges_; }
    // A circular region is entered by the first fix inside it and left by the first fix outside it after
    // that; a region is outside until a fix falls in it. Other regions, and monitoring the device does not
    // offer or allow, fail (the delegate's monitoringDidFailForRegion).
    void startMonitoringForRegion(const Ref<CLRegion>& region);
    void stopMonitoringForRegion(const Ref<CLRegion>& region);
    Ref<NSSet> monitoredRegions() const;

    // Whether the heading calibration display is showing (the delegate allowed it for an uncalibrated
    // heading); dismissHeadingCalibrationDisplay hides it.
    bool isDisplayingHeadingCalibration() const { return displayingHeadingCalibration_; }
    void dismissHeadingCalibrationDisplay() { displayingHeadingCalibration_ = false; }

protected:
    CLLocationManager() = default;

private:
    friend class CLLocationSource;
    // Called by the source on the main run loop.
    void receiveLocation(const Ref<CLLocation>& location);
    void receiveHeading(const Ref<CLHeading>& heading);
    void fail(const Ref<NSError>& error);
    // Registers with the source while some service runs, and leaves it when none does.
    void updateRegistration();
    bool authorised() const;

    struct MonitoredRegion {
        Ref<CLCircularRegion> region;
        bool inside = false;
    };
    Weak<CLLocationManagerDelegate> delegate_;
    double distanceFilter_ = kCLDistanceFilterNone;
    double desiredAccuracy_ = kCLLocationAccuracyBest;
    double headingFilter_ = 1;
    CLDeviceOrientation headingOrientation_ = CLDeviceOrientationPortrait;
    Ref<CLLocation> location_;
    Ref<CLLocation> significantLocation_;
    Ref<CLHeading> heading_;
    bool updatingLocation_ = false;
    bool updatingHeading_ = false;
    bool monitoringSignificantChanges_ = false;
    bool displayingHeadingCalibration_ = false;
    std::vector<MonitoredRegion> regions_;
};
