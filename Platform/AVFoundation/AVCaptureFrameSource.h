#pragma once
// Where a camera's picture comes from: a V4L2 video device read through OpenCV's videoio, or a file
// played as the camera (a still image shown on every frame, or a movie decoded through OpenCV's FFmpeg
// backend and started over at its end). Frames come out as BGRA pixel buffers. OpenCV is reached through
// its module (Platform/System/OpenCVModule.h), loaded when the first source is opened.

#include <memory>
#include <mutex>
#include <string>

#include "Platform/CoreMedia/CVPixelBuffer.h"
#include "Platform/Foundation/NSError.h"

struct OpenCVModuleFunctions;

class AVCaptureFrameSource {
public:
    // The largest side accepted from a file or a device: a bigger picture is refused, not allocated.
    static constexpr int kMaximumSide = 8192;

    // Opens the device or the file; nil and an error (NSPOSIXErrorDomain) when it gives no picture.
    static std::shared_ptr<AVCaptureFrameSource> openVideoDevice(const std::string& path, Ref<NSError>* error);
    static std::shared_ptr<AVCaptureFrameSource> openFile(const std::string& path, Ref<NSError>* error);
    ~AVCaptureFrameSource();

    // The next frame; nil when the source stopped giving pictures. Callable from any thread.
    Ref<CVPixelBuffer> readFrame();
    // Seconds between two frames.
    double frameInterval() const { return frameInterval_; }

    // OpenCV's module, for the sources and the other users of its pictures (still images, faces); nil,
    // with a log line naming the caller, when it cannot be loaded.
    static const OpenCVModuleFunctions* pictureModule(const char* caller);

    struct State;

private:
    AVCaptureFrameSource();
    std::unique_ptr<State> state_;
    std::mutex mutex_;
    double frameInterval_ = 1.0 / 30;
};
