/*
 * Builds a camera input from a device. A nil device fails with ENODEV. Otherwise the device opens
 * its frame source, any error comes from that call, and the input keeps both the device and the
 * source, so a returned input always holds a source.
 */
#include "Platform/AVFoundation/AVCaptureDeviceInput.h"

#include <cerrno>

#include "Platform/AVFoundation/AVCaptureDevice.h"
#include "Platform/AVFoundation/AVCaptureFrameSource.h"

K_DEFINE_CLASS(AVCaptureDeviceInput)

Ref<AVCaptureDeviceInput> AVCaptureDeviceInput::deviceInputWithDevice(const Ref<AVCaptureDevice>& device,
                                                                      Ref<NSError>* error) {
    if (!device) {
        if (error) *error = NSError::errorWithPOSIXCode(ENODEV);
        return nullptr;
    }
    auto source = device->openFrameSource(error);
    if (!source) return nullptr;
    auto input = make<AVCaptureDeviceInput>();
    input->device_ = device;
    input->source_ = std::move(source);
    return input;
}
