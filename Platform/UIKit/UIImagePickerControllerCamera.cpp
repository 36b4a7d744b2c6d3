// The picker's camera: one still photograph taken through a capture session of the chosen camera and handed
// to the delegate on the main run loop.
#include "Platform/UIKit/UIImagePickerController.h"

#include "Platform/AVFoundation/AVCaptureConnection.h"
#include "Platform/AVFoundation/AVCaptureDevice.h"
#include "Platform/AVFoundation/AVCaptureDeviceInput.h"
#include "Platform/AVFoundation/AVCaptureSession.h"
#include "Platform/AVFoundation/AVCaptureStillImageOutput.h"
#include "Platform/CoreMedia/CMSampleBuffer.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSRunLoop.h"
#include "Platform/UIKit/UIImage.h"

// Refuses a second call while captureSession_ is set, that is, until the previous photograph has
// arrived on the main run loop, so each picker has at most one capture in flight.
bool UIImagePickerController::takePicture() {
    if (sourceType_ != UIImagePickerControllerSourceTypeCamera || captureSession_) return false;
    AVCaptureDevicePosition position =
        cameraDevice_ == UIImagePickerControllerCameraDeviceFront ? AVCaptureDevicePositionFront : AVCaptureDevicePositionBack;
    Ref<AVCaptureDevice> device;
    // Of the video devices at the wanted position, the last one listed wins; device stays nil when
    // none is there.
    auto devices = AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo);
    for (auto& object : *devices) {
        auto candidate = as<AVCaptureDevice>(object);
        if (candidate && candidate->position() == position) device = candidate;
    }
    Ref<NSError> error;
    auto input = AVCaptureDeviceInput::deviceInputWithDevice(device, &error);
    if (!input) {
        NSLog("UIImagePickerController: the camera cannot be used (%@)", error);
        return false;
    }
    auto session = AVCaptureSession::session();
    auto output = AVCaptureStillImageOutput::output();
    session->addInput(input);
    session->addOutput(output);
    session->startRunning();
    // Set before the capture starts, so a takePicture made in the meantime returns false.
    captureSession_ = session;
    // The callback holds the picker only weakly, so a picker released before the photograph
    // arrives gets no call. The session is held strongly so that it can still be stopped.
    Weak<UIImagePickerController> weak = weakSelf<UIImagePickerController>();
    output->captureStillImageAsynchronouslyFromConnection(
        output->connectionWithMediaType(AVMediaTypeVideo),
        [weak, session](const Ref<CMSampleBuffer>& sample, const Ref<NSError>& error) {
            // The JPEG bytes are decoded at scale 1, and the image takes its orientation from
            // their Exif tag.
            auto data = sample ? AVCaptureStillImageOutput::jpegStillImageNSDataRepresentation(sample) : nullptr;
            auto image = data ? UIImage::imageWithData(data) : nullptr;
            // The delegate is always reached on the main run loop, whatever thread ran the capture
            // callback. The session is stopped there first, even when the picker is gone.
            NSRunLoop::mainRunLoop()->performBlock([weak, session, image, error] {
                session->stopRunning();
                auto picker = weak.lock();
                if (!picker) return;
                // Cleared before finishPicking, so the delegate may take another picture from
                // inside its callback.
                picker->captureSession_ = nullptr;
                if (image) {
                    picker->finishPicking(image);
                } else {
                    // A failed capture only logs: the delegate hears neither a pick nor a cancel.
                    NSLog("UIImagePickerController: no photograph (%@)", error);
                }
            });
        });
    return true;
}
