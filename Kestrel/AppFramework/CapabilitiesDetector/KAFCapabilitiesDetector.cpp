/*
 * Answers yes-or-no and size questions about the device by asking the platform's device, audio,
 * location, mail, image-picker and screen services at each call. Three file-local helpers share
 * the work: model-name matching, media-type lookup for an image source, and a walk of a camera's
 * capture modes. The location manager is the only state kept; it is made on its first request and
 * returned again afterwards. The proximity question is the only one that changes a device setting,
 * and it puts the setting back before it returns.
 */
#include "Kestrel/AppFramework/CapabilitiesDetector/KAFCapabilitiesDetector.h"

#include "Platform/AVFoundation/AVAudioSession.h"
#include "Platform/CoreLocation/CLLocationManager.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/MessageUI/MFMailComposeViewController.h"
#include "Platform/MobileCoreServices/UTCoreTypes.h"
#include "Platform/System/SystemInformation.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIImagePickerController.h"
#include "Platform/UIKit/UIScreen.h"

K_DEFINE_CLASS(KAFCapabilitiesDetector)

namespace {
// Lower-cases the model before the search, so "iPad", "IPAD" and "ipad" all match "ipad"; the
// search is for a substring, not the whole name.
bool modelContains(const char* text) {
    return UIDevice::currentDevice()->model()->lowercaseString()->containsString(text);
}

// An image source that lists no media types answers false rather than failing on a null list.
bool sourceGives(UIImagePickerControllerSourceType source, const Ref<NSString>& mediaType) {
    Ref<NSArray> types = UIImagePickerController::availableMediaTypesForSourceType(source);
    return types && types->containsObject(mediaType);
}

// The camera's capture modes, walked by their integer values.
bool cameraCaptures(UIImagePickerControllerCameraDevice camera, UIImagePickerControllerCameraCaptureMode mode) {
    // A camera with no list of capture modes answers false, so for the photo and video questions
    // that list is the only test of whether the camera is there.
    Ref<NSArray> modes = UIImagePickerController::availableCaptureModesForCameraDevice(camera);
    if (!modes) return false;
    for (const Id& element : *modes) {
        // Elements that are not numbers are skipped rather than compared.
        auto number = as<NSNumber>(element);
        if (number && number->integerValue() == mode) return true;
    }
    return false;
}
}  // namespace

bool KAFCapabilitiesDetector::audio_isInputAvailable() { return AVAudioSession::sharedInstance()->isInputAvailable(); }

bool KAFCapabilitiesDetector::code_isMultitaskingSupported() { return UIDevice::currentDevice()->isMultitaskingSupported(); }

// "iphone" is not a substring of "ipod touch", so an iPod touch model answers false here and true
// only to the iPod touch question.
bool KAFCapabilitiesDetector::device_isDeviceIPhone() { return modelContains("iphone"); }
bool KAFCapabilitiesDetector::device_isDeviceIPodTouch() { return modelContains("ipod touch"); }
bool KAFCapabilitiesDetector::device_isDeviceIPad() { return modelContains("ipad"); }

// The order matters: availability is read while monitoring is switched on, and only then is it
// switched off again. A device already monitoring answers true and is left as it was.
bool KAFCapabilitiesDetector::device_isProximityMonitoringAvailable() {
    Ref<UIDevice> device = UIDevice::currentDevice();
    if (device->isProximityMonitoringEnabled()) return true;
    device->setProximityMonitoringEnabled(true);
    bool available = device->isProximityMonitoringEnabled();
    device->setProximityMonitoringEnabled(false);
    return available;
}

bool KAFCapabilitiesDetector::device_isVibrationPossible() {
    // Any machine name that begins with "iphone", in any case, passes, because the name is
    // upper-cased before the prefix test.
    return ns(SystemHardwareMachine())->uppercaseString()->hasPrefix("IPHONE");
}

bool KAFCapabilitiesDetector::location_servicesEnabled() { return CLLocationManager::locationServicesEnabled(); }
bool KAFCapabilitiesDetector::location_headingAvailable() { return CLLocationManager::headingAvailable(); }
bool KAFCapabilitiesDetector::location_significantChangeMonitoringAvailable() {
    return CLLocationManager::significantLocationChangeMonitoringAvailable();
}
bool KAFCapabilitiesDetector::location_regionMonitoringAvailable() {
    return CLLocationManager::isMonitoringAvailableForClass(CLRegion::classObject());
}
bool KAFCapabilitiesDetector::location_regionMonitoringEnabled() {
    // Only "always" authorisation counts; "when in use" or any other status answers false.
    return CLLocationManager::authorizationStatus() == kCLAuthorizationStatusAuthorizedAlways;
}
bool KAFCapabilitiesDetector::location_regionMonitoringAvailableAndEnabled() {
    // Short-circuits: when region monitoring is unavailable, the authorisation status is not read.
    return location_regionMonitoringAvailable() && location_regionMonitoringEnabled();
}

Ref<CLLocationManager> KAFCapabilitiesDetector::location_CLLocationManager() {
    // The manager is cached in locationManager_, so every later call returns the same instance.
    if (!locationManager_) locationManager_ = CLLocationManager::manager();
    return locationManager_;
}

// A fixed constant; the platform is not asked.
NSUInteger KAFCapabilitiesDetector::pasteboard_maximumDataLength() { return 8388608; }
bool KAFCapabilitiesDetector::mail_canSend() { return MFMailComposeViewController::canSendMail(); }
// A fixed constant, like the pasteboard limit; the platform is not asked.
NSUInteger KAFCapabilitiesDetector::mail_maximumAttachmentDataLength() { return 15728640; }

bool KAFCapabilitiesDetector::media_isPhotoLibraryAvailable() {
    return UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypePhotoLibrary);
}
bool KAFCapabilitiesDetector::media_isPhotoLibraryAvailableAndCanProvidePhotos() {
    return media_isPhotoLibraryAvailable() && sourceGives(UIImagePickerControllerSourceTypePhotoLibrary, kUTTypeImage);
}
bool KAFCapabilitiesDetector::media_isPhotoLibraryAvailableAndCanProvideVideos() {
    return media_isPhotoLibraryAvailable() && sourceGives(UIImagePickerControllerSourceTypePhotoLibrary, kUTTypeMovie);
}
bool KAFCapabilitiesDetector::media_isCameraAvailable() {
    return UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeCamera);
}
bool KAFCapabilitiesDetector::media_isCameraAvailableAndCanProvidePhotos() {
    return media_isCameraAvailable() && sourceGives(UIImagePickerControllerSourceTypeCamera, kUTTypeImage);
}
bool KAFCapabilitiesDetector::media_isCameraAvailableAndCanProvideVideos() {
    return media_isCameraAvailable() && sourceGives(UIImagePickerControllerSourceTypeCamera, kUTTypeMovie);
}
bool KAFCapabilitiesDetector::media_isFrontCameraAvailable() {
    return UIImagePickerController::isCameraDeviceAvailable(UIImagePickerControllerCameraDeviceFront);
}
bool KAFCapabilitiesDetector::media_isFrontCameraAvailableAndCanProvidePhotos() {
    // Unlike the flash questions, this does not call media_isFrontCameraAvailable; the camera's
    // capture-mode list alone decides.
    return cameraCaptures(UIImagePickerControllerCameraDeviceFront, UIImagePickerControllerCameraCaptureModePhoto);
}
bool KAFCapabilitiesDetector::media_isFrontCameraAvailableAndCanProvideVideos() {
    return cameraCaptures(UIImagePickerControllerCameraDeviceFront, UIImagePickerControllerCameraCaptureModeVideo);
}
bool KAFCapabilitiesDetector::media_isFrontCameraAvailableWithFlashAndTorch() {
    // The flash is asked about only when the camera device is available.
    return media_isFrontCameraAvailable() &&
           UIImagePickerController::isFlashAvailableForCameraDevice(UIImagePickerControllerCameraDeviceFront);
}
bool KAFCapabilitiesDetector::media_isRearCameraAvailable() {
    return UIImagePickerController::isCameraDeviceAvailable(UIImagePickerControllerCameraDeviceRear);
}
bool KAFCapabilitiesDetector::media_isRearCameraAvailableAndCanProvidePhotos() {
    return cameraCaptures(UIImagePickerControllerCameraDeviceRear, UIImagePickerControllerCameraCaptureModePhoto);
}
bool KAFCapabilitiesDetector::media_isRearCameraAvailableAndCanProvideVideos() {
    return cameraCaptures(UIImagePickerControllerCameraDeviceRear, UIImagePickerControllerCameraCaptureModeVideo);
}
bool KAFCapabilitiesDetector::media_isRearCameraAvailableWithFlashAndTorch() {
    return media_isRearCameraAvailable() &&
           UIImagePickerController::isFlashAvailableForCameraDevice(UIImagePickerControllerCameraDeviceRear);
}
bool KAFCapabilitiesDetector::media_isSavedPhotosAlbumAvailable() {
    return UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceTypeSavedPhotosAlbum);
}

// The comparison is exact, so a scale of 3.0 answers false, as does 1.0.
bool KAFCapabilitiesDetector::screen_isMainHighResolution() { return UIScreen::mainScreen()->scale() == 2.0; }
// The main screen counts as one, so a single connected extra screen makes the count 2 and the
// answer true.
bool KAFCapabilitiesDetector::screen_areExtraScreensAvailable() { return UIScreen::screens()->count() > 1; }

// NSClassFromString gives null when the running system has no class of that name.
bool KAFCapabilitiesDetector::UI_canUsePopoverController() { return NSClassFromString("UIPopoverController") != nullptr; }
bool KAFCapabilitiesDetector::UI_canSplitViewController() { return NSClassFromString("UISplitViewController") != nullptr; }
bool KAFCapabilitiesDetector::UI_shouldUsePopoverController() {
    // Both conditions are required: the class must exist and the interface idiom must be pad.
    return UI_canUsePopoverController() && UI_isUserInterfaceIdiomPad();
}
bool KAFCapabilitiesDetector::UI_shouldUseSplitViewController() {
    return UI_canSplitViewController() && UI_isUserInterfaceIdiomPad();
}
bool KAFCapabilitiesDetector::UI_isUserInterfaceIdiomPhone() {
    return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPhone;
}
bool KAFCapabilitiesDetector::UI_isUserInterfaceIdiomPad() {
    return UIDevice::currentDevice()->userInterfaceIdiom() == UIUserInterfaceIdiomPad;
}
