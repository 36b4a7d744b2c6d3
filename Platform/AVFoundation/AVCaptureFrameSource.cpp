/*
 * Reads a camera picture frame by frame through the picture module. Each factory loads the module,
 * asks it for a reader of a device path or a file, and keeps the module and reader in the hidden
 * State. A source is returned only when a reader was obtained. readFrame serializes reads with the
 * mutex and wraps the module's BGRA bytes in a pixel buffer. The destructor closes the reader
 * through the module that opened it.
 */
#include "Platform/AVFoundation/AVCaptureFrameSource.h"

#include <cerrno>
#include <string>

#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/System/OpenCVModule.h"

struct AVCaptureFrameSource::State {
    const OpenCVModuleFunctions* module = nullptr;
    void* reader = nullptr;  // the module's reader of the device or the file
};

namespace {
Ref<NSError> sourceError(int code, const std::string& path) { return NSError::errorWithPOSIXCode(code, ns(path)); }
}  // namespace

const OpenCVModuleFunctions* AVCaptureFrameSource::pictureModule(const char* caller) {
    std::string reason;
    const OpenCVModuleFunctions* module = OpenCVModule(&reason);
    if (!module) NSLog("%s: the picture module cannot be loaded: %s", caller, reason.c_str());
    return module;
}

AVCaptureFrameSource::AVCaptureFrameSource() : state_(std::make_unique<State>()) {}

// A source refused at opening is destroyed with no reader, so nothing is closed; any reader set
// implies the module was set as well.
AVCaptureFrameSource::~AVCaptureFrameSource() {
    if (state_->reader) state_->module->closeReader(state_->reader);
}

std::shared_ptr<AVCaptureFrameSource> AVCaptureFrameSource::openVideoDevice(const std::string& path,
                                                                            Ref<NSError>* error) {
    const OpenCVModuleFunctions* module = pictureModule("AVCaptureFrameSource");
    std::shared_ptr<AVCaptureFrameSource> source(new AVCaptureFrameSource);
    if (module) {
        source->state_->module = module;
        // frameInterval_ is passed by address, so the module can replace the 1/30 s default with
        // the device's own interval.
        source->state_->reader = module->openVideoDevice(path.c_str(), &source->frameInterval_);
    }
    // Covers both a module that failed to load and a device that gave no reader. Each reports
    // ENODEV with the path.
    if (!source->state_->reader) {
        if (error) *error = sourceError(ENODEV, path);
        return nullptr;
    }
    return source;
}

std::shared_ptr<AVCaptureFrameSource> AVCaptureFrameSource::openFile(const std::string& path, Ref<NSError>* error) {
    const OpenCVModuleFunctions* module = pictureModule("AVCaptureFrameSource");
    std::shared_ptr<AVCaptureFrameSource> source(new AVCaptureFrameSource);
    if (module) {
        source->state_->module = module;
        source->state_->reader = module->openFile(path.c_str(), kMaximumSide, &source->frameInterval_);
    }
    if (!source->state_->reader) {
        // A file that cannot be opened reports EINVAL rather than the device's ENODEV.
        if (error) *error = sourceError(EINVAL, path);
        return nullptr;
    }
    return source;
}

Ref<CVPixelBuffer> AVCaptureFrameSource::readFrame() {
    // Callers on different threads take frames one at a time from the single reader.
    std::lock_guard lock(mutex_);
    OpenCVPicture picture;
    // state_->module is set here, because a source exists only when its reader, and so its module,
    // was obtained.
    if (!state_->module->readFrame(state_->reader, &picture)) return nullptr;
    return CVPixelBuffer::pixelBufferWithBGRA(picture.width, picture.height, std::move(picture.bgra));
}
