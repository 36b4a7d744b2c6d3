/*
 * Shares one lazily created platform location manager among many clients. Each service (location
 * updates, heading, significant changes and each region) keeps a count of starts. The platform
 * service starts on the first start and stops on the last stop, and a stop without a matching
 * start raises. Settings are read from the context's configuration at init, again when the device
 * login ends, and on a launch for location. The platform's delegate callbacks are reposted on the
 * context's centre, with a userInfo that holds only the values present.
 */
#include "Kestrel/AppFramework/LocationManager/KAFLocationManager.h"

#include "Kestrel/AppFramework/AppLifecycle/KAFAppLifecycle.h"
#include "Kestrel/AppFramework/CapabilitiesDetector/KAFCapabilitiesDetector.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/KAFContext.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/CoreLocation/CLHeading.h"
#include "Platform/CoreLocation/CLLocation.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNotificationCenter.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSTimer.h"
#include "Platform/UIKit/UIApplication.h"

K_DEFINE_CLASS(KAFLocationManager)

#define KAF_STRING(name) const Ref<NSString> name = ns(#name);
KAF_STRING(KAFLocationManagerDidUpdateToLocationFromLocationNotification)
KAF_STRING(KAFLocationManagerDidUpdateToLocationFromLocationNotificationNewLocationKey)
KAF_STRING(KAFLocationManagerDidUpdateToLocationFromLocationNotificationOldLocationKey)
KAF_STRING(KAFLocationManagerDidUpdateHeadingNotification)
KAF_STRING(KAFLocationManagerDidUpdateHeadingNotificationNewHeadingKey)
KAF_STRING(KAFLocationManagerDidUpdateHeadingNotificationOldHeadingKey)
KAF_STRING(KAFLocationManagerDidEnterRegionNotification)
KAF_STRING(KAFLocationManagerDidEnterRegionNotificationRegionKey)
KAF_STRING(KAFLocationManagerDidExitRegionNotification)
KAF_STRING(KAFLocationManagerDidExitRegionNotificationRegionKey)
KAF_STRING(KAFLocationManagerDidFailWithErrorNotification)
KAF_STRING(KAFLocationManagerDidFailWithErrorNotificationErrorKey)
KAF_STRING(KAFLocationManagerMonitoringDidFailForRegionWithErrorNotification)
KAF_STRING(KAFLocationManagerMonitoringDidFailForRegionWithErrorNotificationRegionKey)
KAF_STRING(KAFLocationManagerMonitoringDidFailForRegionWithErrorNotificationErrorKey)
#undef KAF_STRING

namespace {
// Key paths read by updateFromConfig. The four CLLocationManager ones are applied only when
// location services are enabled.
const Ref<NSString> kDefaultLocationKeyPath = ns("KAF.context.components.locationManager.defaultLocation");
const Ref<NSString> kDefaultHeadingKeyPath = ns("KAF.context.components.locationManager.defaultHeading");
const Ref<NSString> kShouldDisplayKeyPath = ns("KAF.context.components.locationManager.shouldDisplayHeadingCalibration");
const Ref<NSString> kDismissIntervalKeyPath =
    ns("KAF.context.components.locationManager.dismissHeadingCalibrationDisplayTimeInterval");
const Ref<NSString> kDistanceFilterKeyPath = ns("KAF.context.components.locationManager.CLLocationManager.distanceFilter");
const Ref<NSString> kDesiredAccuracyKeyPath = ns("KAF.context.components.locationManager.CLLocationManager.desiredAccuracy");
const Ref<NSString> kHeadingFilterKeyPath = ns("KAF.context.components.locationManager.CLLocationManager.headingFilter");
const Ref<NSString> kHeadingOrientationKeyPath =
    ns("KAF.context.components.locationManager.CLLocationManager.headingOrientation");

// A userInfo of the entries whose values are present.
Ref<NSDictionary> entries(std::initializer_list<std::pair<Ref<NSString>, Id>> pairs) {
    // A nil value is left out instead of being stored. For example, when oldLocation is nil, the
    // update notification carries only the new-location key.
    auto userInfo = NSMutableDictionary::dictionary();
    for (const auto& [key, value] : pairs) {
        if (value) userInfo->setObjectForKey(value, key);
    }
    return userInfo;
}
}  // namespace

void KAFLocationManager::initWithContext(const Ref<KAFContext>& context) {
    KAFContextComponent::initWithContext(context);
    // Created before updateFromConfig and before any start call, because the region methods and
    // isMonitoringRegion use it without a nil check.
    regionMonitoringCounters_ = NSMutableDictionary::dictionary();
    updateFromConfig();
    auto me = self<KAFLocationManager>();
    // Settings may change with the check-in's remote configuration.
    if (Ref<KAFContextComponent> deviceLogin = KAFDeviceLoginToWaitFor(context, this)) {
        context->notificationCenter()->addObserver(me, &KAFLocationManager::deviceLoginDidEnd,
                                                   KAFDeviceLoginDidEndNotification, deviceLogin);
    }
    Ref<NSNotificationCenter> center = NSNotificationCenter::defaultCenter();
    // Launch, terminate, background and foreground are observed from any sender. Only the launch
    // handler does more than log.
    center->addObserver(me, &KAFLocationManager::applicationDidFinishLaunching, UIApplicationDidFinishLaunchingNotification,
                        nullptr);
    center->addObserver(me, &KAFLocationManager::applicationWillTerminate, UIApplicationWillTerminateNotification, nullptr);
    center->addObserver(me, &KAFLocationManager::applicationDidEnterBackground,
                        UIApplicationDidEnterBackgroundNotification, nullptr);
    center->addObserver(me, &KAFLocationManager::applicationWillEnterForeground,
                        UIApplicationWillEnterForegroundNotification, nullptr);
}

KAFLocationManager::~KAFLocationManager() {
    // Removes this object from both centres it observed in initWithContext. The context's centre
    // is reached only while the context is still there.
    NSNotificationCenter::defaultCenter()->removeObserver(this);
    if (Ref<KAFContext> ctx = context()) ctx->notificationCenter()->removeObserver(this);
}

Ref<::CLLocationManager> KAFLocationManager::CLLocationManager() {
    // Created on first use, with this object as weak delegate, so nothing touches the platform
    // until a start call or a setting needs the manager.
    if (!locationManager_) {
        locationManager_ = ::CLLocationManager::manager();
        locationManager_->setDelegate(weakSelf<KAFLocationManager>());
    }
    return locationManager_;
}

Ref<CLHeading> KAFLocationManager::heading() {
    // Once the platform manager exists, its heading is answered even when nil. Before that, the
    // last delivered heading is used, then the configured default.
    if (locationManager_) return locationManager_->heading();
    return heading_ ? heading_ : defaultHeading_;
}

// Shared by every stop method, and it changes the referenced count in place. For example, two
// starts set a count to 2. The first stop makes it 1 and answers false. The second makes it 0 and
// answers true, and the caller then stops the platform service.
bool KAFLocationManager::countDown(int& counter, const Ref<NSString>& message) {
    // A stop without a start: the count stays at zero and the service as it is.
    if (counter <= 0) KLogicException::exceptionWithReason(message, nullptr).raise();
    return --counter == 0;
}

void KAFLocationManager::startUpdatingLocation() {
    // Post-increment: only the call that finds 0 starts the platform service. Later calls just add
    // to the count.
    if (updatingLocationCounter_++ == 0) CLLocationManager()->startUpdatingLocation();
}

void KAFLocationManager::stopUpdatingLocation() {
    if (countDown(updatingLocationCounter_, ns("Cannot stop updating location, it is not currently being updated (use "
                                               "isUpdatingLocation to check)"))) {
        // Reached only when the count has just dropped to 0, so earlier callers that still count
        // on updates keep them.
        CLLocationManager()->stopUpdatingLocation();
    }
}

void KAFLocationManager::startUpdatingHeading() {
    // Counted independently of location updates, so starting or stopping one never affects the
    // other.
    if (updatingHeadingCounter_++ == 0) CLLocationManager()->startUpdatingHeading();
}

void KAFLocationManager::stopUpdatingHeading() {
    if (countDown(updatingHeadingCounter_, ns("Cannot stop updating heading, it is not currently being updated (use "
                                              "isUpdatingHeading to check)"))) {
        CLLocationManager()->stopUpdatingHeading();
    }
}

// The platform's manager always answers the significant-change selectors, so both are counted.
void KAFLocationManager::startMonitoringSignificantLocationChanges() {
    // Same scheme: the first of any number of starts reaches the platform.
    if (monitoringSignificantLocationChangesCounter_++ == 0) CLLocationManager()->startMonitoringSignificantLocationChanges();
}

void KAFLocationManager::stopMonitoringSignificantLocationChanges() {
    if (countDown(monitoringSignificantLocationChangesCounter_,
                  ns("Cannot stop monitoring significant location changes, they are not currently being monitored "
                     "(use isMonitoringSignificantLocationChanges to check)"))) {
        // Stops the platform service only when the last matching start has been undone.
        CLLocationManager()->stopMonitoringSignificantLocationChanges();
    }
}

void KAFLocationManager::startMonitoringForRegion(const Ref<CLRegion>& region) {
    // A nil region is ignored, with no counting and no exception.
    if (!region) return;
    // Each region has its own count, kept in the dictionary keyed by the region object. A region
    // with no entry reads as 0 users.
    auto count = as<NSNumber>(regionMonitoringCounters_->objectForKey(region));
    int users = count ? count->intValue() : 0;
    regionMonitoringCounters_->setObjectForKey(ns(users + 1), region);
    // users is the value before the increment, so only the first start for this region begins
    // platform monitoring.
    if (users == 0) CLLocationManager()->startMonitoringForRegion(region);
}

void KAFLocationManager::stopMonitoringForRegion(const Ref<CLRegion>& region) {
    if (!region) return;
    auto count = as<NSNumber>(regionMonitoringCounters_->objectForKey(region));
    int users = count ? count->intValue() : 0;
    // The region's description goes into the message only when it is raised.
    Ref<NSString> message;
    // The message is built only when countDown is about to raise with it. Otherwise it stays nil.
    if (users <= 0) {
        message = NSString::stringWithFormat(
            "Cannot stop monitoring for region: %@, it is not currently being monitored (use isMonitoringRegion to check)",
            region);
    }
    // countDown works on the local copy. A count still above zero after the decrement is written
    // back, for example 3 becomes 2, and the platform keeps monitoring.
    if (!countDown(users, message)) {
        regionMonitoringCounters_->setObjectForKey(ns(users), region);
        return;
    }
    // The last user removes the entry, so isMonitoringRegion answers false and the next start
    // begins again from 0.
    regionMonitoringCounters_->removeObjectForKey(region);
    CLLocationManager()->stopMonitoringForRegion(region);
}

bool KAFLocationManager::isMonitoringRegion(const Ref<CLRegion>& region) const {
    auto count = region ? as<NSNumber>(regionMonitoringCounters_->objectForKey(region)) : nullptr;
    // A nil region, a region never started and a region whose count reached zero all answer false.
    return count && count->intValue() > 0;
}

void KAFLocationManager::updateFromConfig() {
    KAFLogMethodCall(this, "updateFromConfig");
    Ref<KAFContext> ctx = context();
    // Without a context nothing is read and the earlier values stay.
    if (!ctx) return;
    Ref<KAFConfig> config = ctx->config();
    // Entries that may be absent are read only when present.
    auto present = [&](const Ref<NSString>& keyPath) {
        // Both the key and a non-nil value are needed, so an entry set to nil counts as absent and
        // leaves the current value unchanged.
        return config->hasObjectForKeyPath(keyPath) && config->objectForKeyPath(keyPath) != nullptr;
    };
    if (present(kDefaultLocationKeyPath)) {
        // A value that does not convert keeps the previous default instead of clearing it.
        if (Ref<CLLocation> location = config->CLLocationForKeyPath(kDefaultLocationKeyPath)) defaultLocation_ = location;
    }
    if (present(kDefaultHeadingKeyPath)) {
        if (Ref<CLHeading> heading = config->CLHeadingForKeyPath(kDefaultHeadingKeyPath)) defaultHeading_ = heading;
    }
    // These two are read without the presence test, so they take whatever the configuration
    // answers even for an absent entry.
    shouldDisplayHeadingCalibration_ = config->BOOLForKeyPath(kShouldDisplayKeyPath);
    dismissHeadingCalibrationDisplayTimeInterval_ = config->doubleForKeyPath(kDismissIntervalKeyPath);
    Ref<KAFCapabilitiesDetector> detector = ctx->capabilitiesDetector();
    // Without a detector, or with location services reported off, the function ends here. The
    // platform settings are not applied, and this method does not create the platform manager.
    if (!detector || !detector->location_servicesEnabled()) return;
    if (present(kDistanceFilterKeyPath)) {
        // Each setting below creates the platform manager if needed, and only entries present in
        // the configuration are applied.
        CLLocationManager()->setDistanceFilter(config->doubleForKeyPath(kDistanceFilterKeyPath));
    }
    if (present(kDesiredAccuracyKeyPath)) {
        CLLocationManager()->setDesiredAccuracy(config->doubleForKeyPath(kDesiredAccuracyKeyPath));
    }
    if (present(kHeadingFilterKeyPath)) {
        CLLocationManager()->setHeadingFilter(config->doubleForKeyPath(kHeadingFilterKeyPath));
    }
    // The platform's manager always answers setHeadingOrientation:.
    if (present(kHeadingOrientationKeyPath)) {
        // The configured int is cast directly to the platform's orientation enumeration.
        CLLocationManager()->setHeadingOrientation(
            static_cast<CLDeviceOrientation>(config->intForKeyPath(kHeadingOrientationKeyPath)));
    }
}

void KAFLocationManager::post(const Ref<NSString>& name, const Ref<NSDictionary>& userInfo) {
    // Posted only while the context exists, with this component as sender.
    if (Ref<KAFContext> ctx = context()) ctx->notificationCenter()->postNotificationName(name, self(), userInfo);
}

void KAFLocationManager::locationManagerDidUpdateToLocationFromLocation(const Ref<::CLLocationManager>&,
                                                                        const Ref<CLLocation>& newLocation,
                                                                        const Ref<CLLocation>& oldLocation) {
    KAFLogMethodCall(this, "locationManager:didUpdateToLocation:fromLocation:");
    post(KAFLocationManagerDidUpdateToLocationFromLocationNotification,
         entries({{KAFLocationManagerDidUpdateToLocationFromLocationNotificationNewLocationKey, newLocation},
                  {KAFLocationManagerDidUpdateToLocationFromLocationNotificationOldLocationKey, oldLocation}}));
}

void KAFLocationManager::locationManagerDidUpdateHeading(const Ref<::CLLocationManager>&, const Ref<CLHeading>& heading) {
    KAFLogMethodCall(this, "locationManager:didUpdateHeading:");
    // The previous heading is kept so the notification carries both. When there was none, the
    // old-heading key is left out. heading_ is replaced before the post, so observers that call
    // heading() before the platform manager exists see the new one.
    Ref<CLHeading> old = heading_;
    heading_ = heading;
    post(KAFLocationManagerDidUpdateHeadingNotification,
         entries({{KAFLocationManagerDidUpdateHeadingNotificationNewHeadingKey, heading},
                  {KAFLocationManagerDidUpdateHeadingNotificationOldHeadingKey, old}}));
}

void KAFLocationManager::locationManagerDidEnterRegion(const Ref<::CLLocationManager>&, const Ref<CLRegion>& region) {
    KAFLogMethodCall(this, "locationManager:didEnterRegion:");
    post(KAFLocationManagerDidEnterRegionNotification, entries({{KAFLocationManagerDidEnterRegionNotificationRegionKey, region}}));
}

void KAFLocationManager::locationManagerDidExitRegion(const Ref<::CLLocationManager>&, const Ref<CLRegion>& region) {
    KAFLogMethodCall(this, "locationManager:didExitRegion:");
    post(KAFLocationManagerDidExitRegionNotification, entries({{KAFLocationManagerDidExitRegionNotificationRegionKey, region}}));
}

void KAFLocationManager::locationManagerDidFailWithError(const Ref<::CLLocationManager>&, const Ref<NSError>& error) {
    KAFLogMethodCall(this, "locationManager:didFailWithError:");
    post(KAFLocationManagerDidFailWithErrorNotification, entries({{KAFLocationManagerDidFailWithErrorNotificationErrorKey, error}}));
}

void KAFLocationManager::locationManagerMonitoringDidFailForRegionWithError(const Ref<::CLLocationManager>&,
                                                                            const Ref<CLRegion>& region,
                                                                            const Ref<NSError>& error) {
    KAFLogMethodCall(this, "locationManager:monitoringDidFailForRegion:withError:");
    post(KAFLocationManagerMonitoringDidFailForRegionWithErrorNotification,
         entries({{KAFLocationManagerMonitoringDidFailForRegionWithErrorNotificationRegionKey, region},
                  {KAFLocationManagerMonitoringDidFailForRegionWithErrorNotificationErrorKey, error}}));
}

bool KAFLocationManager::locationManagerShouldDisplayHeadingCalibration(const Ref<::CLLocationManager>& manager) {
    KAFLogMethodCall(this, "locationManagerShouldDisplayHeadingCalibration:");
    // Dismissal is scheduled only with display enabled, a positive interval and a non-nil manager.
    // With an interval of 0, no timer is scheduled.
    if (shouldDisplayHeadingCalibration_ && dismissHeadingCalibrationDisplayTimeInterval_ > 0 && manager) {
        // The timer keeps the manager until it fires, as the platform's target timers do.
        NSTimer::scheduledTimerWithTimeInterval(dismissHeadingCalibrationDisplayTimeInterval_, false,
                                                [manager](const Ref<NSTimer>&) { manager->dismissHeadingCalibrationDisplay(); });
    }
    // The answer depends only on the configured flag, whether or not a timer was scheduled.
    return shouldDisplayHeadingCalibration_;
}

void KAFLocationManager::deviceLoginDidEnd(const Ref<NSNotification>&) {
    KAFLogMethodCall(this, "deviceLoginDidEnd:");
    // Rereads every setting. The start counts and region counts are left as they are.
    updateFromConfig();
}

void KAFLocationManager::applicationDidFinishLaunching(const Ref<NSNotification>& notification) {
    KAFLogMethodCall(this, "applicationDidFinishLaunching:");
    Ref<NSDictionary> options = notification ? notification->userInfo() : nullptr;
    // Only a launch whose options hold the location key rereads the settings. Any other launch
    // only logs.
    if (options && options->objectForKey(UIApplicationLaunchOptionsLocationKey)) updateFromConfig();
}

void KAFLocationManager::applicationWillTerminate(const Ref<NSNotification>&) {
    // Only logs. Running services and counts are left as they are.
    KAFLogMethodCall(this, "applicationWillTerminate:");
}

void KAFLocationManager::applicationDidEnterBackground(const Ref<NSNotification>&) {
    // Only logs. Counts and platform services are unchanged when the app enters the background.
    KAFLogMethodCall(this, "applicationDidEnterBackground:");
}

void KAFLocationManager::applicationWillEnterForeground(const Ref<NSNotification>&) {
    // Only logs. Nothing is restarted or reread when the app returns to the foreground.
    KAFLogMethodCall(this, "applicationWillEnterForeground:");
}
