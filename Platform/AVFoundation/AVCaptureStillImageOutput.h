#pragma once
// Takes still photographs: the camera's latest frame as JPEG, mirrored when the still connection is.
// The handler runs on the session's capture thread.

#include <functional>

#include "Platform/AVFoundation/AVCaptureOutput.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"

class AVCaptureConnection;
class CMSampleBuffer;
class NSData;

class AVCaptureStillImageOutput : public AVCaptureOutput {
    K_CLASS(AVCaptureStillImageOutput, AVCaptureOutput)
    static Ref<AVCaptureStillImageOutput> output();

    const Ref<NSDictionary>& outputSettings() const { return outputSettings_; }
    void setOutputSettings(const Ref<NSDictionary>& settings) { outputSettings_ = settings; }

    using CompletionHandler = std::function<void(const Ref<CMSampleBuffer>& sample, const Ref<NSError>& error)>;
    // The handler gets the photograph, or nil and an error when the connection is not this output's,
    // the session is not running or the camera gives no picture.
    void captureStillImageAsynchronouslyFromConnection(const Ref<AVCaptureConnection>& connection,
                                                       CompletionHandler handler);
    static Ref<NSData> jpegStillImageNSDataRepresentation(const Ref<CMSampleBuffer>& sample);

protected:
    AVCaptureStillImageOutput() = default;

private:
    Ref<NSDictionary> outputSettings_;
};
