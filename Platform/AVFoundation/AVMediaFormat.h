#pragma once
// The names the capture and asset layers share with their callers: media types, session presets, file
// types, output settings keys and values, pixel formats, the preview layer's gravities, camera positions
// and video orientations, with the platform's values. The asset layer's reader and writer output
// settings understood:
//   video writer input: AVVideoCodecKey (AVVideoCodecTypeH264), AVVideoWidthKey, AVVideoHeightKey
//     (even, up to 16384; one alone keeps the source's proportions, neither gives the source size),
//     AVVideoCompressionPropertiesKey with AVVideoAverageBitRateKey;
//   audio writer input: AVFormatIDKey (kAudioFormatMPEG4AAC), AVSampleRateKey, AVNumberOfChannelsKey
//     (the source's when absent), AVEncoderBitRateKey;
//   a writer input refuses a value of these it cannot honour, and logs and ignores keys it does not know;
//   video reader output: kCVPixelBufferPixelFormatTypeKey (kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange);
//   audio reader output: AVFormatIDKey (kAudioFormatLinearPCM).
// A reader output or writer input without settings passes the compressed samples through.

#include <cstdint>

#include "Platform/AVFoundation/AVAudioSettings.h"
#include "Platform/CoreMedia/CVPixelBuffer.h"
#include "Platform/Foundation/NSString.h"

extern const Ref<NSString> AVMediaTypeVideo;  // "vide"
extern const Ref<NSString> AVMediaTypeAudio;  // "soun"

// File types are uniform type identifiers.
extern const Ref<NSString> AVFileTypeQuickTimeMovie;  // "com.apple.quicktime-movie"
extern const Ref<NSString> AVFileTypeMPEG4;           // "public.mpeg-4"
extern const Ref<NSString> AVFileTypeAppleM4V;        // "com.apple.m4v-video"

extern const Ref<NSString> AVURLAssetPreferPreciseDurationAndTimingKey;

extern const Ref<NSString> AVVideoCodecKey;
extern const Ref<NSString> AVVideoCodecTypeH264;  // "avc1"
extern const Ref<NSString> AVVideoWidthKey;
extern const Ref<NSString> AVVideoHeightKey;
extern const Ref<NSString> AVVideoCompressionPropertiesKey;
extern const Ref<NSString> AVVideoAverageBitRateKey;

// AVFormatIDKey, AVSampleRateKey, AVNumberOfChannelsKey and kAudioFormatLinearPCM come from AVAudioSettings.h.
extern const Ref<NSString> AVEncoderBitRateKey;

extern const Ref<NSString> kCVPixelBufferPixelFormatTypeKey;

// Four-character codes, as numbers.
inline constexpr uint32_t kAudioFormatMPEG4AAC = 0x61616320;                           // 'aac '
inline constexpr uint32_t kCVPixelFormatType_420YpCbCr8BiPlanarVideoRange = 0x34323076;  // '420v'

// The tag classes of UTTypeCopyPreferredTagWithClass.
extern const Ref<NSString> kUTTagClassFilenameExtension;  // "public.filename-extension"
extern const Ref<NSString> kUTTagClassMIMEType;           // "public.mime-type"

// The preferred tag of a type identifier in a tag class ("com.apple.quicktime-movie" -> "mov"), nil
// for a type or class this system does not know.
Ref<NSString> UTTypeCopyPreferredTagWithClass(const Ref<NSString>& typeIdentifier, const Ref<NSString>& tagClass);

// The name of the muxer that writes a file type, nullptr for a type the writer cannot write.
const char* AVFileTypeMuxerName(const Ref<NSString>& fileType);

// The capture layer.
extern const Ref<NSString> AVCaptureSessionPresetHigh;
extern const Ref<NSString> AVVideoCodecJPEG;
extern const Ref<NSString> AVLayerVideoGravityResize;
extern const Ref<NSString> AVLayerVideoGravityResizeAspect;
extern const Ref<NSString> AVLayerVideoGravityResizeAspectFill;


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
