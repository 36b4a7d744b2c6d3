#pragma once
// The device: what a phone reports about itself. Headless, the values are those of a phone unless the
// program's command line or a test sets others (a tablet, another system version).

#include "Platform/Foundation/NSString.h"

enum UIUserInterfaceIdiom : NSInteger {
    UIUserInterfaceIdiomUnspecified = -1,
    UIUserInterfaceIdiomPhone = 0,
    UIUserInterfaceIdiomPad = 1,
};

// How the device is held (portrait when nothing says otherwise).
enum UIDeviceOrientation : NSInteger {
    UIDeviceOrientationUnknown = 0,
    UIDeviceOrientationPortrait = 1,
    UIDeviceOrientationPortraitUpsideDown = 2,
    UIDeviceOrientationLandscapeLeft = 3,
    UIDeviceOrientationLandscapeRight = 4,
    UIDeviceOrientationFaceUp = 5,
    UIDeviceOrientationFaceDown = 6,
};

class UIDevice : public NSObject {
    K_CLASS(UIDevice, NSObject)

    static Ref<UIDevice> currentDevice();
    // A new device with the phone's values (tests).
    static void resetCurrentDevice();

    Ref<NSString> name() const { return name_; }
    Ref<NSString> model() const { return model_; }
    Ref<NSString> localizedModel() const { return model_; }
    Ref<NSString> systemName() const { return systemName_; }
    Ref<NSString> systemVersion() const { return systemVersion_; }
    UIUserInterfaceIdiom userInterfaceIdiom() const { return idiom_; }
    UIDeviceOrientation orientation() const { return orientation_; }
    void setOrientation(UIDeviceOrientation orientation) { orientation_ = orientation; }
    bool isMultitaskingSupported() const { return true; }
    // Monitoring can be switched on only on a device with a proximity sensor (a phone has one).
    bool isProximityMonitoringEnabled() const { return proximityMonitoringEnabled_; }
    void setProximityMonitoringEnabled(bool enabled) { proximityMonitoringEnabled_ = enabled && proximitySensor_; }
    // The identifier of this installation, the same on every launch: made on first request and kept in
    // the application's home (Library/identifierForVendor), as the platform keeps one per installed
    // application. A file that holds no identifier is set aside and replaced by a new one (KeptFile.h).
    Ref<NSUUID> identifierForVendor();

    void setName(const Ref<NSString>& name) { name_ = name; }
    void setSystemVersion(const Ref<NSString>& version) { systemVersion_ = version; }
    // Sets the idiom and the model and proximity sensor that go with it ("iPhone" with a sensor, or "iPad").
    void setUserInterfaceIdiom(UIUserInterfaceIdiom idiom);
    void setModel(const Ref<NSString>& model) { model_ = model; }
    void setHasProximitySensor(bool hasSensor);

protected:
    UIDevice() = default;

private:
    Ref<NSString> name_ = ns("Kestrel Headless");
    Ref<NSString> model_ = ns("iPhone");
    Ref<NSString> systemName_ = ns("iOS");
    Ref<NSString> systemVersion_ = ns("8.4");
    UIUserInterfaceIdiom idiom_ = UIUserInterfaceIdiomPhone;
    UIDeviceOrientation orientation_ = UIDeviceOrientationPortrait;
    bool proximitySensor_ = true;
    bool proximityMonitoringEnabled_ = false;
};

// The idiom of the current device, as the platform's macro answers it.
inline UIUserInterfaceIdiom UI_USER_INTERFACE_IDIOM() { return UIDevice::currentDevice()->userInterfaceIdiom(); }
