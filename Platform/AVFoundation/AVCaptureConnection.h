#pragma once
// The link between a session's camera input and one of its outputs: whether samples flow, whether the
// picture is mirrored left to right, and the orientation asked of the output. A connection exists
// while both ends are in the session; removing the input ends it (fetch the output's connection
// again after a camera change). Its settings can be read from the capture threads.

#include <atomic>

#include "Platform/AVFoundation/AVMediaFormat.h"
#include "Platform/Foundation/NSObject.h"

class AVCaptureDeviceInput;
class AVCaptureOutput;

class AVCaptureConnection : public NSObject {
    K_CLASS(AVCaptureConnection, NSObject)
    static Ref<AVCaptureConnection> connectionWithInputOutput(const Ref<AVCaptureDeviceInput>& input,
                                                              const Ref<AVCaptureOutput>& output);

    Ref<AVCaptureDeviceInput> input() const { return input_.lock(); }
    Ref<AVCaptureOutput> output() const { return output_.lock(); }
    bool hasMediaType(const Ref<NSString>& mediaType) const;

    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isVideoMirroringSupported() const { return true; }
    bool isVideoMirrored() const { return mirrored_; }
    void setVideoMirrored(bool mirrored) { mirrored_ = mirrored; }
    bool isVideoOrientationSupported() const { return true; }
    AVCaptureVideoOrientation videoOrientation() const { return orientation_; }
    // Values outside the four orientations are ignored.
    void setVideoOrientation(AVCaptureVideoOrientation orientation);

protected:
    AVCaptureConnection() = default;

private:
    Weak<AVCaptureDeviceInput> input_;
    Weak<AVCaptureOutput> output_;
    std::atomic<bool> enabled_{true};
    std::atomic<bool> mirrored_{false};
    std::atomic<AVCaptureVideoOrientation> orientation_{AVCaptureVideoOrientationPortrait};
};
