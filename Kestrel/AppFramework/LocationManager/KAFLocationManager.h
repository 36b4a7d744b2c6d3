#pragma once
// The location manager component ("locationManager"): one Core Location manager for the whole
// application, configured from "KAF.context.components.locationManager.", shared by users that start and
// stop its services independently. Each service counts its users: the first start starts it and the
// last stop stops it; a stop without a start is a programming error: it raises KLogicException and
// changes nothing (the counts never go below zero). Every Core Location event is posted again on the
// context's centre, sent by the component.
//
// Settings: "defaultLocation", "defaultHeading" (the fallbacks), "shouldDisplayHeadingCalibration" and
// "dismissHeadingCalibrationDisplayTimeInterval" (seconds after which a calibration display is
// dismissed; 0 leaves it), and, applied only while location services are enabled, the manager's
// "CLLocationManager.distanceFilter", ".desiredAccuracy", ".headingFilter" and ".headingOrientation". They
// are read when the component is made, again when the check-in ends and when the application is launched
// for a location event.

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Platform/CoreLocation/CLLocationManager.h"
#include "Platform/Foundation/NSString.h"

extern const Ref<NSString> KAFLocationManagerDidUpdateToLocationFromLocationNotification;
extern const Ref<NSString> KAFLocationManagerDidUpdateToLocationFromLocationNotificationNewLocationKey;
extern const Ref<NSString> KAFLocationManagerDidUpdateToLocationFromLocationNotificationOldLocationKey;
extern const Ref<NSString> KAFLocationManagerDidUpdateHeadingNotification;
extern const Ref<NSString> KAFLocationManagerDidUpdateHeadingNotificationNewHeadingKey;
extern const Ref<NSString> KAFLocationManagerDidUpdateHeadingNotificationOldHeadingKey;
extern const Ref<NSString> KAFLocationManagerDidEnterRegionNotification;
extern const Ref<NSString> KAFLocationManagerDidEnterRegionNotificationRegionKey;
extern const Ref<NSString> KAFLocationManagerDidExitRegionNotification;
extern const Ref<NSString> KAFLocationManagerDidExitRegionNotificationRegionKey;
extern const Ref<NSString> KAFLocationManagerDidFailWithErrorNotification;
extern const Ref<NSString> KAFLocationManagerDidFailWithErrorNotificationErrorKey;
extern const Ref<NSString> KAFLocationManagerMonitoringDidFailForRegionWithErrorNotification;
extern const Ref<NSString> KAFLocationManagerMonitoringDidFailForRegionWithErrorNotificationRegionKey;
extern const Ref<NSString> KAFLocationManagerMonitoringDidFailForRegionWithErrorNotificationErrorKey;

class KAFLocationManager : public KAFContextComponent, public CLLocationManagerDelegate {
    K_CLASS(KAFLocationManager, KAFContextComponent)

    static Ref<NSString> componentName() { return ns("locationManager"); }
    void initWithContext(const Ref<KAFContext>& context) override;
    ~KAFLocationManager() override;

    // The shared Core Location manager, made on first use with the component as its delegate.
    Ref<::CLLocationManager> CLLocationManager();
    // The Core Location manager's heading when that manager exists; otherwise the stored heading, else
    // the default heading.
    Ref<CLHeading> heading();

    void startUpdatingLocation();
    void stopUpdatingLocation();
    bool isUpdatingLocation() const { return updatingLocationCounter_ > 0; }
    void startUpdatingHeading();
    void stopUpdatingHeading();
    bool isUpdatingHeading() const { return updatingHeadingCounter_ > 0; }
    void startMonitoringSignificantLocationChanges();
    void stopMonitoringSignificantLocationChanges();
    bool isMonitoringSignificantLocationChanges() const { return monitoringSignificantLocationChangesCounter_ > 0; }
    void startMonitoringForRegion(const Ref<CLRegion>& region);
    void stopMonitoringForRegion(const Ref<CLRegion>& region);
    bool isMonitoringRegion(const Ref<CLRegion>& region) const;

    void updateFromConfig();

    // CLLocationManagerDelegate: each posts its notification.
    void locationManagerDidUpdateToLocationFromLocation(const Ref<::CLLocationManager>& manager,
                                                        const Ref<CLLocation>& newLocation,
                                                        const Ref<CLLocation>& oldLocation) override;
    void locationManagerDidUpdateHeading(const Ref<::CLLocationManager>& manager, const Ref<CLHeading>& heading) override;
    void locationManagerDidEnterRegion(const Ref<::CLLocationManager>& manager, const Ref<CLRegion>& region) override;
    void locationManagerDidExitRegion(const Ref<::CLLocationManager>& manager, const Ref<CLRegion>& region) override;
    void locationManagerDidFailWithError(const Ref<::CLLocationManager>& manager, const Ref<NSError>& error) override;
    void locationManagerMonitoringDidFailForRegionWithError(const Ref<::CLLocationManager>& manager,
                                                            const Ref<CLRegion>& region,
                                                            const Ref<NSError>& error) override;
    // Answers shouldDisplayHeadingCalibration; when YES with a dismiss interval above 0, the Core Location
    // manager dismisses the display after that interval (a one-shot main-run-loop timer).
    bool locationManagerShouldDisplayHeadingCalibration(const Ref<::CLLocationManager>& manager) override;

    void deviceLoginDidEnd(const Ref<NSNotification>& notification);
    void applicationDidFinishLaunching(const Ref<NSNotification>& notification);
    void applicationWillTerminate(const Ref<NSNotification>& notification);
    void applicationDidEnterBackground(const Ref<NSNotification>& notification);
    void applicationWillEnterForeground(const Ref<NSNotification>& notification);

    const Ref<CLLocation>& defaultLocation() const { return defaultLocation_; }
    void setDefaultLocation(const Ref<CLLocation>& location) { defaultLocation_ = location; }
    const Ref<CLHeading>& defaultHeading() const { return defaultHeading_; }
    void setDefaultHeading(const Ref<CLHeading>& heading) { defaultHeading_ = heading; }
    void setHeading(const Ref<CLHeading>& heading) { heading_ = heading; }
    bool shouldDisplayHeadingCalibration() const { return shouldDisplayHeadingCalibration_; }
    void setShouldDisplayHeadingCalibration(bool display) { shouldDisplayHeadingCalibration_ = display; }
    double dismissHeadingCalibrationDisplayTimeInterval() const { return dismissHeadingCalibrationDisplayTimeInterval_; }
    void setDismissHeadingCalibrationDisplayTimeInterval(double seconds) {
        dismissHeadingCalibrationDisplayTimeInterval_ = seconds;
    }

protected:
    KAFLocationManager() = default;

private:
    // A counted stop: whether it was the last user's. A service without users raises KLogicException
    // with the message and keeps its count.
    static bool countDown(int& counter, const Ref<NSString>& message);
    void post(const Ref<NSString>& name, const Ref<NSDictionary>& userInfo);

    Ref<::CLLocationManager> locationManager_;
    Ref<CLLocation> defaultLocation_;
    Ref<CLHeading> defaultHeading_;
    Ref<CLHeading> heading_;
    bool shouldDisplayHeadingCalibration_ = false;
    double dismissHeadingCalibrationDisplayTimeInterval_ = 0;
    int updatingLocationCounter_ = 0;
    int updatingHeadingCounter_ = 0;
    int monitoringSignificantLocationChangesCounter_ = 0;
    Ref<NSMutableDictionary> regionMonitoringCounters_;
};
