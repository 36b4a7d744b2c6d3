/*
 * Checks that the capabilities detector answers from the current state of the platform layer. Each
 * test changes one platform setting and reads the detector's answer straight afterwards, so the
 * tests also show that answers are recomputed on each call rather than remembered. The settings
 * covered are the device model, hardware machine, screen scale, interface idiom, class
 * registration, audio session, location system, mail and image picker sources. The fixture starts
 * a context with only the detector enabled.
 */
#include <gtest/gtest.h>

#include "Kestrel/AppFramework/CapabilitiesDetector/KAFCapabilitiesDetector.h"
#include "Platform/AVFoundation/AVAudioSession.h"
#include "Platform/CoreLocation/CLLocationManager.h"
#include "Platform/MessageUI/MFMailComposeViewController.h"
#include "Platform/MobileCoreServices/UTCoreTypes.h"
#include "Platform/System/SystemInformation.h"
#include "Platform/UIKit/UIImagePickerController.h"
#include "Platform/UIKit/UIPopoverController.h"
#include "Platform/UIKit/UIScreen.h"
#include "tests/Kestrel/AppFramework/FrameworkTest.h"

namespace {

class KAFCapabilitiesDetectorTest : public FrameworkTest {
protected:
    // An ASSERT inside SetUp aborts the test before its body when the context yields no detector.
    void SetUp() override {
        FrameworkTest::SetUp();
        enable("capabilitiesDetector");
        detector = start()->capabilitiesDetector();
        ASSERT_TRUE(detector);
    }
    Ref<KAFCapabilitiesDetector> detector;
};

TEST_F(KAFCapabilitiesDetectorTest, TheDeviceIsKnownByItsModelAndItsHardware) {
    // Each model string is paired with the three expected answers. "my IPHONE clone" still counts
    // as an iPhone, so the match ignores case and position, while "iPod" alone is not an iPod
    // touch.
    const struct {
        const char* model;
        bool iPhone, iPodTouch, iPad;
    } models[] = {
        {"iPhone", true, false, false},
        {"iPod touch", false, true, false},
        {"iPad", false, false, true},
        {"my IPHONE clone", true, false, false},
        {"iPod", false, false, false},
    };
    for (const auto& m : models) {
        UIDevice::currentDevice()->setModel(ns(m.model));
        EXPECT_EQ(detector->device_isDeviceIPhone(), m.iPhone) << m.model;
        EXPECT_EQ(detector->device_isDeviceIPodTouch(), m.iPodTouch) << m.model;
        EXPECT_EQ(detector->device_isDeviceIPad(), m.iPad) << m.model;
    }
    // Vibration follows the hardware machine string: "iPhone7,2" and the lowercase "iphone3,1"
    // both vibrate, while "iPad4,1" does not.
    for (const auto& [machine, vibrates] :
         std::vector<std::pair<std::string, bool>>{{"iPhone7,2", true}, {"iphone3,1", true}, {"iPad4,1", false}}) {
        SystemSetHardwareMachine(machine);
        EXPECT_EQ(detector->device_isVibrationPossible(), vibrates) << machine;
    }
    // Clearing the override leaves the detector reading the host machine again.
    SystemSetHardwareMachine("");
    EXPECT_FALSE(detector->device_isVibrationPossible());  // this host
    EXPECT_TRUE(detector->code_isMultitaskingSupported());

    // Proximity: asking leaves monitoring as it was.
    Ref<UIDevice> device = UIDevice::currentDevice();
    // Asking about availability must leave the monitoring flag as it was: it stays false here and
    // stays true after being switched on.
    EXPECT_TRUE(detector->device_isProximityMonitoringAvailable());
    EXPECT_FALSE(device->isProximityMonitoringEnabled());
    device->setProximityMonitoringEnabled(true);
    EXPECT_TRUE(detector->device_isProximityMonitoringAvailable());
    EXPECT_TRUE(device->isProximityMonitoringEnabled());
    // Without a sensor the answer is false, whatever the monitoring flag says.
    device->setHasProximitySensor(false);
    EXPECT_FALSE(detector->device_isProximityMonitoringAvailable());
}

TEST_F(KAFCapabilitiesDetectorTest, ScreensAndInterfaceIdioms) {
    // Only scale 2 counts as high resolution; scale 3 does not.
    for (const auto& [scale, high] : std::vector<std::pair<CGFloat, bool>>{{1, false}, {2, true}, {3, false}}) {
        UIScreen::configureMainScreen(CGSizeMake(320, 568), scale);
        EXPECT_EQ(detector->screen_isMainHighResolution(), high) << scale;
    }
    EXPECT_FALSE(detector->screen_areExtraScreensAvailable());

    EXPECT_TRUE(detector->UI_isUserInterfaceIdiomPhone());
    EXPECT_FALSE(detector->UI_isUserInterfaceIdiomPad());
    EXPECT_FALSE(detector->UI_canSplitViewController());  // the platform has no such class
    EXPECT_TRUE(detector->UI_canUsePopoverController());  // the platform has the class
    EXPECT_FALSE(detector->UI_shouldUsePopoverController());
    // With the pad idiom, popovers are advised but a split view is not, because the split view
    // class is absent.
    UIDevice::currentDevice()->setUserInterfaceIdiom(UIUserInterfaceIdiomPad);
    EXPECT_TRUE(detector->UI_isUserInterfaceIdiomPad());
    EXPECT_TRUE(detector->UI_shouldUsePopoverController());
    EXPECT_FALSE(detector->UI_shouldUseSplitViewController());
    // Without the class, popovers are neither possible nor advised.
    NSClassSetRegistered(UIPopoverController::classObject(), false);
    EXPECT_FALSE(detector->UI_canUsePopoverController());
    EXPECT_FALSE(detector->UI_shouldUsePopoverController());
    NSClassSetRegistered(UIPopoverController::classObject(), true);
}

TEST_F(KAFCapabilitiesDetectorTest, AudioLocationAndMailFollowTheSystem) {
    EXPECT_TRUE(detector->audio_isInputAvailable());
    AVAudioSession::sharedInstance()->setInputAvailable(false);
    EXPECT_FALSE(detector->audio_isInputAvailable());

    // The headless device has no location services until the system says otherwise.
    EXPECT_FALSE(detector->location_servicesEnabled());
    EXPECT_FALSE(detector->location_regionMonitoringAvailableAndEnabled());
    // With every location field true and Always authorization, region monitoring is both available
    // and enabled.
    CLLocationManager::setSystem({true, true, true, true, kCLAuthorizationStatusAuthorizedAlways});
    EXPECT_TRUE(detector->location_servicesEnabled());
    EXPECT_TRUE(detector->location_headingAvailable());
    EXPECT_TRUE(detector->location_significantChangeMonitoringAvailable());
    EXPECT_TRUE(detector->location_regionMonitoringAvailableAndEnabled());
    // When In Use authorization keeps region monitoring available but not enabled, so the enabled
    // answer depends on the authorization status.
    CLLocationManager::setSystem({true, true, true, true, kCLAuthorizationStatusAuthorizedWhenInUse});
    EXPECT_TRUE(detector->location_regionMonitoringAvailable());
    EXPECT_FALSE(detector->location_regionMonitoringEnabled());
    // The manager is created on first request and the same object is returned afterwards.
    Ref<CLLocationManager> manager = detector->location_CLLocationManager();
    EXPECT_TRUE(manager);
    EXPECT_EQ(detector->location_CLLocationManager(), manager);

    // These two limits are fixed values that the detector reports whatever the platform state.
    EXPECT_EQ(detector->pasteboard_maximumDataLength(), 8388608u);
    EXPECT_EQ(detector->mail_maximumAttachmentDataLength(), 15728640u);
    EXPECT_FALSE(detector->mail_canSend());
    // Mail capability is read afresh from the compose controller's class setting on each call.
    MFMailComposeViewController::setCanSendMail(true);
    EXPECT_TRUE(detector->mail_canSend());
}

TEST_F(KAFCapabilitiesDetectorTest, MediaSourcesAndCameras) {
    using Picker = UIImagePickerController;
    // Gathers the seven media answers in a fixed order so that one comparison checks them all;
    // cameras below does the same for eight camera answers.
    auto media = [&] {
        return std::vector<bool>{detector->media_isPhotoLibraryAvailable(),
                                 detector->media_isPhotoLibraryAvailableAndCanProvidePhotos(),
                                 detector->media_isPhotoLibraryAvailableAndCanProvideVideos(),
                                 detector->media_isCameraAvailable(),
                                 detector->media_isCameraAvailableAndCanProvidePhotos(),
                                 detector->media_isCameraAvailableAndCanProvideVideos(),
                                 detector->media_isSavedPhotosAlbumAvailable()};
    };
    auto cameras = [&] {
        return std::vector<bool>{detector->media_isFrontCameraAvailable(),
                                 detector->media_isFrontCameraAvailableAndCanProvidePhotos(),
                                 detector->media_isFrontCameraAvailableAndCanProvideVideos(),
                                 detector->media_isFrontCameraAvailableWithFlashAndTorch(),
                                 detector->media_isRearCameraAvailable(),
                                 detector->media_isRearCameraAvailableAndCanProvidePhotos(),
                                 detector->media_isRearCameraAvailableAndCanProvideVideos(),
                                 detector->media_isRearCameraAvailableWithFlashAndTorch()};
    };
    EXPECT_EQ(media(), std::vector<bool>(7, false));
    EXPECT_EQ(cameras(), std::vector<bool>(8, false));

    // The photo library offers images only and the camera offers images and movies, so library
    // videos stay false. No types are set for the saved photos album, so it stays unavailable.
    Picker::setSourceTypeMediaTypes(UIImagePickerControllerSourceTypePhotoLibrary, nsarray({kUTTypeImage}));
    Picker::setSourceTypeMediaTypes(UIImagePickerControllerSourceTypeCamera, nsarray({kUTTypeImage, kUTTypeMovie}));
    EXPECT_EQ(media(), (std::vector<bool>{true, true, false, true, true, true, false}));

    // The front camera has only mode 0 and no flash, giving available and photos but no videos or
    // flash. The rear camera has modes 1 and 0 with flash, making all four of its answers true.
    Picker::setCameraDeviceCaptureModesFlash(UIImagePickerControllerCameraDeviceFront, nsarray({0}), false);
    Picker::setCameraDeviceCaptureModesFlash(UIImagePickerControllerCameraDeviceRear, nsarray({1, 0}), true);
    EXPECT_EQ(cameras(), (std::vector<bool>{true, true, false, false, true, true, true, true}));
}

}  // namespace
