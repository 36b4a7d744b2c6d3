#pragma once
// The image picker: what the device offers to pick from (the photo library, the camera, the saved-photos
// album), which media each source gives, and the cameras with their capture modes and flash. A headless
// device has no camera and no photo library; the program or a test says otherwise with the "set"
// functions, which resetAvailability undoes.
//
// Picking, once the picker is shown: the camera source photographs through the capture layer (the back
// camera, or the front one as cameraDevice says) when takePicture is called; the photo library is the
// folder "Pictures" of the application's home, from which pickLibraryPhotoNamed chooses (the person's
// choice, scripted). The delegate hears the pick, with the image under the original-image key (and the
// edited-image key when editing is allowed), or the cancel.

#include <string>

#include "Platform/UIKit/UINavigationController.h"

class UIImage;
class UIImagePickerController;

extern const Ref<NSString> UIImagePickerControllerMediaType;
extern const Ref<NSString> UIImagePickerControllerOriginalImage;
extern const Ref<NSString> UIImagePickerControllerEditedImage;

class UIImagePickerControllerDelegate {
public:
    virtual ~UIImagePickerControllerDelegate() = default;
    virtual void imagePickerControllerDidFinishPickingMediaWithInfo(const Ref<UIImagePickerController>& picker,
                                                                    const Ref<NSDictionary>& info) = 0;
    virtual void imagePickerControllerDidCancel(const Ref<UIImagePickerController>& picker) = 0;
};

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

    static Ref<UIImagePickerController> imagePickerController();

    UIImagePickerControllerSourceType sourceType() const { return sourceType_; }
    void setSourceType(UIImagePickerControllerSourceType sourceType) { sourceType_ = sourceType; }
    UIImagePickerControllerCameraDevice cameraDevice() const { return cameraDevice_; }
    void setCameraDevice(UIImagePickerControllerCameraDevice device) { cameraDevice_ = device; }
    bool allowsEditing() const { return allowsEditing_; }
    void setAllowsEditing(bool allowsEditing) { allowsEditing_ = allowsEditing; }
    Ref<UIImagePickerControllerDelegate> imagePickerDelegate() const { return pickerDelegate_.lock(); }
    // The picker's delegate, which also hears the navigation controller's calls when it adopts them.
    void setImagePickerDelegate(const Weak<UIImagePickerControllerDelegate>& delegate) { pickerDelegate_ = delegate; }

    // The photo library's folder, and the names of the files in it, sorted.
    static std::string photoLibraryPath();
    Ref<NSArray> photoLibraryPhotoNames() const;
    // The person picks a photograph of the library by its file name. NO, with a log line and no call,
    // when the source is not the library, the name is no file of the folder or the file is no image.
    bool pickLibraryPhotoNamed(const Ref<NSString>& name);
    // The camera photographs; the delegate hears it on the main queue. NO when the source is not the
    // camera or the camera cannot be opened; a failed capture is logged and the picker stays.
    bool takePicture();
    // The person cancels.
    void cancel();

protected:
    UIImagePickerController() = default;

private:
    void finishPicking(const Ref<UIImage>& image);

    UIImagePickerControllerSourceType sourceType_ = UIImagePickerControllerSourceTypePhotoLibrary;
    UIImagePickerControllerCameraDevice cameraDevice_ = UIImagePickerControllerCameraDeviceRear;
    bool allowsEditing_ = false;
    Weak<UIImagePickerControllerDelegate> pickerDelegate_;
    Ref<NSObject> captureSession_;  // the camera's session while a photograph is taken
};
