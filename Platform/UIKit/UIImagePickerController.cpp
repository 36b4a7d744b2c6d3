#include "Platform/UIKit/UIImagePickerController.h"

#include <map>
#include <mutex>

#include "Platform/Foundation/NSArray.h"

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
    return found != a.cameras.end() && found->second.captureModes && found->second.flash;
}

void UIImagePickerController::setSourceTypeMediaTypes(UIImagePickerControllerSourceType sourceType,
                                                      const Ref<NSArray>& mediaTypes) {
    Availability& a = availability();
    std::lock_guard lock(a.mutex);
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
