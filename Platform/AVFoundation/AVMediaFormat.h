#pragma once
// The capture layer's names: media types, session presets, output settings keys and values, pixel
// formats, the preview layer's gravities, camera positions and video orientations.

#include <cstdint>

#include "Platform/Foundation/NSString.h"

extern const Ref<NSString> AVMediaTypeVideo;
extern const Ref<NSString> AVCaptureSessionPresetHigh;
extern const Ref<NSString> AVVideoCodecKey;
extern const Ref<NSString> AVVideoCodecJPEG;
extern const Ref<NSString> kCVPixelBufferPixelFormatTypeKey;
extern const Ref<NSString> AVLayerVideoGravityResize;
extern const Ref<NSString> AVLayerVideoGravityResizeAspect;
extern const Ref<NSString> AVLayerVideoGravityResizeAspectFill;

// Four bytes per pixel: blue, green, red, alpha (the four-character code "BGRA").
inline constexpr uint32_t kCVPixelFormatType_32BGRA = 0x42475241;

enum AVCaptureDevicePosition : NSInteger {
    AVCaptureDevicePositionUnspecified = 0,
    AVCaptureDevicePositionBack = 1,
    AVCaptureDevicePositionFront = 2,
};

enum AVCaptureVideoOrientation : NSInteger {
    AVCaptureVideoOrientationPortrait = 1,
    AVCaptureVideoOrientationPortraitUpsideDown = 2,
    AVCaptureVideoOrientationLandscapeRight = 3,
    AVCaptureVideoOrientationLandscapeLeft = 4,
};
