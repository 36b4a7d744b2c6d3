#pragma once
// The capabilities detector ("capabilitiesDetector"): read-only questions about what the device and the
// system offer, named topic, underscore, question. Every answer is computed afresh from the platform at
// each call; the detector reads no configuration and posts nothing. The platform of this program answers
// every question it is asked (its device, screen, location, mail and image-picker services have all the
// methods that older systems lacked), so no answer falls back to a default.

#include "Kestrel/AppFramework/KAFContextComponent.h"
#include "Platform/CoreLocation/CoreLocationFwd.h"
#include "Platform/Foundation/NSString.h"

class KAFCapabilitiesDetector : public KAFContextComponent {
    K_CLASS(KAFCapabilitiesDetector, KAFContextComponent)

    static Ref<NSString> componentName() { return ns("capabilitiesDetector"); }

    // The shared audio session has an input.
    bool audio_isInputAvailable();
    bool code_isMultitaskingSupported();
    // The device's model, lower-cased, contains "iphone", "ipod touch" or "ipad".
    bool device_isDeviceIPhone();
    bool device_isDeviceIPodTouch();
    bool device_isDeviceIPad();
    // YES when monitoring is on; else switches it on, reads whether it stayed on, and switches it off.
    bool device_isProximityMonitoringAvailable();
    // The hardware's machine name ("hw.machine"), upper-cased, begins with "IPHONE".
    bool device_isVibrationPossible();
    bool location_servicesEnabled();
    bool location_headingAvailable();
    bool location_significantChangeMonitoringAvailable();
    bool location_regionMonitoringAvailable();
    // The authorisation is "always".
    bool location_regionMonitoringEnabled();
    bool location_regionMonitoringAvailableAndEnabled();
    // The detector's own location manager, made on first request.
    Ref<CLLocationManager> location_CLLocationManager();
    // 8 MiB.
    NSUInteger pasteboard_maximumDataLength();
    bool mail_canSend();
    // 15 MiB.
    NSUInteger mail_maximumAttachmentDataLength();
    bool media_isPhotoLibraryAvailable();
    bool media_isPhotoLibraryAvailableAndCanProvidePhotos();
    bool media_isPhotoLibraryAvailableAndCanProvideVideos();
    bool media_isCameraAvailable();
    bool media_isCameraAvailableAndCanProvidePhotos();
    bool media_isCameraAvailableAndCanProvideVideos();
    bool media_isFrontCameraAvailable();
    bool media_isFrontCameraAvailableAndCanProvidePhotos();
    bool media_isFrontCameraAvailableAndCanProvideVideos();
    bool media_isFrontCameraAvailableWithFlashAndTorch();
    bool media_isRearCameraAvailable();
    bool media_isRearCameraAvailableAndCanProvidePhotos();
    bool media_isRearCameraAvailableAndCanProvideVideos();
    bool media_isRearCameraAvailableWithFlashAndTorch();
    bool media_isSavedPhotosAlbumAvailable();
    // The main screen's scale is exactly 2.
    bool screen_isMainHighResolution();
    bool screen_areExtraScreensAvailable();
    // Whether classes of those names exist.
    bool UI_canUsePopoverController();
    bool UI_canSplitViewController();
    bool UI_shouldUsePopoverController();
    bool UI_shouldUseSplitViewController();
    bool UI_isUserInterfaceIdiomPhone();
    bool UI_isUserInterfaceIdiomPad();

protected:
    KAFCapabilitiesDetector() = default;

private:
    Ref<CLLocationManager> locationManager_;
};
