// A file played as the camera (a picture, or a movie through OpenCV's FFmpeg backend): opened as a frame
// source, whose first frames must be whole BGRA pictures within the size limit, or refused with an error.
#include <fstream>

#include "Platform/AVFoundation/AVCaptureFrameSource.h"
#include "fuzz/FuzzHarnesses.h"

namespace {
constexpr const char* kCameraFileName = "camera_file";
}

int fuzzCameraFile(const uint8_t* data, size_t size) {
    const std::string path = fuzzFolder() + "/camera-file";
    {
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        file.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    Ref<NSError> error;
    auto source = AVCaptureFrameSource::openFile(path, &error);
    FUZZ_CHECK(source || error, kCameraFileName, "a refused file without an error");
    if (!source) return 0;
    for (int i = 0; i < 3; ++i) {
        auto frame = source->readFrame();
        if (!frame) break;
        FUZZ_CHECK(frame->width() > 0 && frame->height() > 0 && frame->width() <= AVCaptureFrameSource::kMaximumSide &&
                       frame->height() <= AVCaptureFrameSource::kMaximumSide,
                   kCameraFileName, "a frame outside the size limit");
        FUZZ_CHECK(frame->bytes().size() == frame->bytesPerRow() * size_t(frame->height()), kCameraFileName,
                   "a frame whose pixels do not fill it");
    }
    return 0;
}
