/*
 * Keeps the device's offer of sources and cameras in one process-wide table under a mutex: the
 * static queries read it and the set and reset functions write it, and a source or camera is
 * available exactly when the table holds an entry for it. A picker picks from the library by file
 * name. The name must be in the sorted listing of the library folder, and the file must decode
 * through UIImage. Then finishPicking builds the info dictionary for the delegate. The delegate is
 * held weakly, so a picker whose delegate is gone reports nothing.
 */
#include "Platform/UIKit/UIImagePickerController.h"

#include <map>
#include <mutex>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSFileManager.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/MobileCoreServices/UTCoreTypes.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UISavedPhotosAlbum.h"

const Ref<NSString> UIImagePickerControllerMediaType = ns("UIImagePickerControllerMediaType");
const Ref<NSString> UIImagePickerControllerOriginalImage = ns("UIImagePickerControllerOriginalImage");
const Ref<NSString> UIImagePickerControllerEditedImage = ns("UIImagePickerControllerEditedImage");

K_DEFINE_CLASS(UIImagePickerController)

namespace {
struct Camera {
    Ref<NSArray> captureModes;
    bool flash = false;
};
struct Availability {
    std::mutex mutex;
    std::map<NSInteger, Ref<NSArray>> mediaTypes;
    std::map<NSInteger, Camera> cameras;
};
Availability& availability() {
    // Never freed, so the table outlives the destruction of statics and stays valid for calls made
    // while the program exits.
    static Availability* instance = new Availability;
    return *instance;
}
}  // namespace

bool UIImagePickerController::isSourceTypeAvailable(UIImagePickerControllerSourceType sourceType) {
    return availableMediaTypesForSourceType(sourceType) != nullptr;
}

Ref<NSArray> UIImagePickerController::availableMediaTypesForSourceType(UIImagePickerControllerSourceType sourceType) {
    Availability& a = availability();
    std::lock_guard lock(a.mutex);
    // A source with no entry gives nil, which is also what makes isSourceTypeAvailable false.
    auto found = a.mediaTypes.find(sourceType);
    return found == a.mediaTypes.end() ? nullptr : found->second;
}

bool UIImagePickerController::isCameraDeviceAvailable(UIImagePickerControllerCameraDevice cameraDevice) {
    return availableCaptureModesForCameraDevice(cameraDevice) != nullptr;
}

Ref<NSArray> UIImagePickerController::availableCaptureModesForCameraDevice(
    UIImagePickerControllerCameraDevice cameraDevice) {
    Availability& a = availability();
    std::lock_guard lock(a.mutex);
    auto found = a.cameras.find(cameraDevice);
    return found == a.cameras.end() ? nullptr : found->second.captureModes;
}

bool UIImagePickerController::isFlashAvailableForCameraDevice(UIImagePickerControllerCameraDevice cameraDevice) {
    Availability& a = availability();
    std::lock_guard lock(a.mutex);
    auto found = a.cameras.find(cameraDevice);
    // Flash counts only for a camera that has an entry with capture modes; the flag alone is not
    // enough.
    return found != a.cameras.end() && found->second.captureModes && found->second.flash;
}

void UIImagePickerController::setSourceTypeMediaTypes(UIImagePickerControllerSourceType sourceType,
                                                      const Ref<NSArray>& mediaTypes) {
    Availability& a = availability();
    std::lock_guard lock(a.mutex);
    // Nil erases the entry, so later queries answer as for a source never set; a non-nil array
    // replaces the earlier one.
    if (mediaTypes) {
        a.mediaTypes[sourceType] = mediaTypes;
    } else {
        a.mediaTypes.erase(sourceType);
    }
}

void UIImagePickerController::setCameraDeviceCaptureModesFlash(UIImagePickerControllerCameraDevice cameraDevice,
                                                               const Ref<NSArray>& captureModes, bool flash) {
    Availability& a = availability();
    std::lock_guard lock(a.mutex);
    if (captureModes) {
        // Capture modes and flash are replaced together, so setting a camera again with flash
        // false turns its flash off.
        a.cameras[cameraDevice] = {captureModes, flash};
    } else {
        a.cameras.erase(cameraDevice);
    }
}

void UIImagePickerController::resetAvailability() {
    Availability& a = availability();
    std::lock_guard lock(a.mutex);
    a.mediaTypes.clear();
    a.cameras.clear();
}

Ref<UIImagePickerController> UIImagePickerController::imagePickerController() {
    // The constructor is protected, so a picker is made with make and then initialized here.
    auto picker = make<UIImagePickerController>();
    picker->init();
    return picker;
}

std::string UIImagePickerController::photoLibraryPath() { return UISavedPhotosAlbumPath(); }

Ref<NSArray> UIImagePickerController::photoLibraryPhotoNames() const {
    auto names = NSFileManager::defaultManager()->contentsOfDirectoryAtPath(ns(photoLibraryPath()));
    // A missing folder gives an empty array, not nil, so pickLibraryPhotoNamed can call
    // containsObject without a check.
    if (!names) return NSArray::array();
    // Sorted with NSString compare, so the order does not depend on the file system's listing; a
    // non-string entry compares as equal to anything.
    return names->sortedArrayUsingComparator([](const Id& a, const Id& b) {
        auto first = as<NSString>(a), second = as<NSString>(b);
        return first && second ? first->compare(second) : NSOrderedSame;
    });
}

bool UIImagePickerController::pickLibraryPhotoNamed(const Ref<NSString>& name) {
    if (sourceType_ != UIImagePickerControllerSourceTypePhotoLibrary) {
        NSLog("UIImagePickerController: the source is not the photo library");
        return false;
    }
    // Only a file of the folder itself: a name is never a path.
    if (!name || !photoLibraryPhotoNames()->containsObject(name)) {
        NSLog("UIImagePickerController: %@ is not in the photo library", name);
        return false;
    }
    auto image = UIImage::imageWithContentsOfFile(ns(photoLibraryPath() + "/" + name->utf8()));
    if (!image) {
        NSLog("UIImagePickerController: %@ is no image", name);
        return false;
    }
    finishPicking(image);
    return true;
}

void UIImagePickerController::cancel() {
    // With no delegate, or one already released, the cancel has no effect.
    if (auto delegate = imagePickerDelegate()) delegate->imagePickerControllerDidCancel(self<UIImagePickerController>());
}

void UIImagePickerController::finishPicking(const Ref<UIImage>& image) {
    auto info = NSMutableDictionary::dictionary();
    // The media type is always kUTTypeImage, because only still images reach here. When editing is
    // allowed, the same unedited image also goes under the edited key.
    info->setObjectForKey(kUTTypeImage, UIImagePickerControllerMediaType);
    info->setObjectForKey(image, UIImagePickerControllerOriginalImage);
    if (allowsEditing_) info->setObjectForKey(image, UIImagePickerControllerEditedImage);
    if (auto delegate = imagePickerDelegate()) {
        delegate->imagePickerControllerDidFinishPickingMediaWithInfo(self<UIImagePickerController>(), info);
    }
}
