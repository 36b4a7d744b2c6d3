#pragma once
// The cameras. Where the picture comes from is chosen by the program (or a test): the V4L2 devices
// /dev/video0 (the back camera) and /dev/video1 (the front camera) when they exist, or a file played
// as both cameras, or no camera at all.

#include <memory>
#include <string>

#include "Platform/AVFoundation/AVMediaFormat.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSError.h"

class AVCaptureFrameSource;

class AVCaptureDevice : public NSObject {
    K_CLASS(AVCaptureDevice, NSObject)

    // The cameras of the media type (AVMediaTypeVideo); an empty array for any other type.
    static Ref<NSArray> devicesWithMediaType(const Ref<NSString>& mediaType);

    // What the cameras show. The program's default is the V4L2 devices.
    static void useVideoDevices();
    static void useFileAsCamera(const std::string& path);
    static void useNoCamera();

    AVCaptureDevicePosition position() const { return position_; }
    const Ref<NSString>& uniqueID() const { return uniqueID_; }
    bool hasMediaType(const Ref<NSString>& mediaType) const;
    // Opens the camera's picture; nil and an error when it cannot be had.
    std::shared_ptr<AVCaptureFrameSource> openFrameSource(Ref<NSError>* error) const;

protected:
    AVCaptureDevice() = default;

private:
    AVCaptureDevicePosition position_ = AVCaptureDevicePositionUnspecified;
    Ref<NSString> uniqueID_;
    std::string path_;
    bool isFile_ = false;
};
