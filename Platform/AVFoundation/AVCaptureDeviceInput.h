#pragma once
// A camera as a session's input: made only when the camera's picture can be opened.

#include <memory>

#include "Platform/AVFoundation/AVCaptureInput.h"
#include "Platform/Foundation/NSError.h"

class AVCaptureDevice;
class AVCaptureFrameSource;

class AVCaptureDeviceInput : public AVCaptureInput {
    K_CLASS(AVCaptureDeviceInput, AVCaptureInput)
    // Nil and the error when the device is nil or its picture cannot be opened.
    static Ref<AVCaptureDeviceInput> deviceInputWithDevice(const Ref<AVCaptureDevice>& device, Ref<NSError>* error);

    const Ref<AVCaptureDevice>& device() const { return device_; }
    const std::shared_ptr<AVCaptureFrameSource>& frameSource() const { return source_; }

protected:
    AVCaptureDeviceInput() = default;

private:
    Ref<AVCaptureDevice> device_;
    std::shared_ptr<AVCaptureFrameSource> source_;
};
