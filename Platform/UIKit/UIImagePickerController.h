#pragma once
// The image picker, as far as the system uses it yet: what the device offers to pick from (the photo
// library, the camera, the saved-photos album), which media each source gives, and the cameras with
// their capture modes and flash. A headless device has no camera and no photo library; the program or a
// test says otherwise with the "set" functions, which resetAvailability undoes.

#include "Platform/UIKit/UINavigationController.h"

enum UIImagePickerControllerSourceType : NSInteger {
    UIImagePickerControllerSourceTypePhotoLibrary = 0,
    UIImagePickerControllerSourceTypeCamera = 1,
    UIImagePickerControllerSourceTypeSavedPhotosAlbum = 2,
};

enum UIImagePickerControllerCameraDevice : NSInteger {
    UIImagePickerControllerCameraDeviceRear = 0,
    UIImagePickerControllerCameraDeviceFront = 1,
};

enum UIImagePickerControllerCameraCaptureMode : NSInteger {
    UIImagePickerControllerCameraCaptureModePhoto = 0,
    UIImagePickerControllerCameraCaptureModeVideo = 1,
};

class UIImagePickerController : public UINavigationController {
    K_CLASS(UIImagePickerController, UINavigationController)

    static bool isSourceTypeAvailable(UIImagePickerControllerSourceType sourceType);
    // The uniform type identifiers of the media the source gives (kUTTypeImage, kUTTypeMovie); nil for a
    // source that is not available.
    static Ref<NSArray> availableMediaTypesForSourceType(UIImagePickerControllerSourceType sourceType);
    static bool isCameraDeviceAvailable(UIImagePickerControllerCameraDevice cameraDevice);
    // The capture modes (numbers) of the camera; nil for a camera that is not available.
    static Ref<NSArray> availableCaptureModesForCameraDevice(UIImagePickerControllerCameraDevice cameraDevice);
    static bool isFlashAvailableForCameraDevice(UIImagePickerControllerCameraDevice cameraDevice);

    // What the device offers: a source with its media types (nil takes the source away), a camera with
    // its capture modes and flash (nil capture modes take the camera away).
    static void setSourceTypeMediaTypes(UIImagePickerControllerSourceType sourceType, const Ref<NSArray>& mediaTypes);
    static void setCameraDeviceCaptureModesFlash(UIImagePickerControllerCameraDevice cameraDevice,
                                                 const Ref<NSArray>& captureModes, bool flash);
    // Nothing offered.
    static void resetAvailability();

protected:
    UIImagePickerController() = default;
};
