#include "Platform/AVFoundation/AVCaptureFrameSource.h"

#include <opencv2/core.hpp>
#include <opencv2/imgcodecs.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/videoio.hpp>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <string>

#include "Platform/Foundation/NSString.h"

struct AVCaptureFrameSource::State {
    cv::Mat still;            // a still image, shown on every frame
    cv::VideoCapture capture; // a device or a movie
    bool isMovie = false;
};

namespace {
Ref<NSError> sourceError(int code, const std::string& path) { return NSError::errorWithPOSIXCode(code, ns(path)); }

bool acceptable(const cv::Mat& frame) {
    return !frame.empty() && frame.cols <= AVCaptureFrameSource::kMaximumSide &&
           frame.rows <= AVCaptureFrameSource::kMaximumSide && (frame.channels() == 3 || frame.channels() == 4 ||
                                                                 frame.channels() == 1) &&
           frame.depth() == CV_8U;
}

Ref<CVPixelBuffer> toPixelBuffer(const cv::Mat& frame) {
    if (!acceptable(frame)) return nullptr;
    std::vector<uint8_t> bytes(size_t(frame.cols) * size_t(frame.rows) * 4);
    cv::Mat bgra(frame.rows, frame.cols, CV_8UC4, bytes.data());
    switch (frame.channels()) {
        case 1: cv::cvtColor(frame, bgra, cv::COLOR_GRAY2BGRA); break;
        case 3: cv::cvtColor(frame, bgra, cv::COLOR_BGR2BGRA); break;
        default: frame.copyTo(bgra); break;
    }
    return CVPixelBuffer::pixelBufferWithBGRA(frame.cols, frame.rows, std::move(bytes));
}

double intervalOf(cv::VideoCapture& capture) {
    double fps = capture.get(cv::CAP_PROP_FPS);
    return std::isfinite(fps) && fps >= 1 && fps <= 240 ? 1.0 / fps : 1.0 / 30;
}
}  // namespace

AVCaptureFrameSource::AVCaptureFrameSource() : state_(std::make_unique<State>()) {}
AVCaptureFrameSource::~AVCaptureFrameSource() = default;

std::shared_ptr<AVCaptureFrameSource> AVCaptureFrameSource::openVideoDevice(const std::string& path,
                                                                            Ref<NSError>* error) {
    std::shared_ptr<AVCaptureFrameSource> source(new AVCaptureFrameSource);
    try {
        source->state_->capture.open(path, cv::CAP_V4L2);
    } catch (const cv::Exception&) {
    }
    if (!source->state_->capture.isOpened()) {
        if (error) *error = sourceError(ENODEV, path);
        return nullptr;
    }
    source->frameInterval_ = intervalOf(source->state_->capture);
    return source;
}

std::shared_ptr<AVCaptureFrameSource> AVCaptureFrameSource::openFile(const std::string& path, Ref<NSError>* error) {
    // OpenCV's decoders refuse pictures beyond this many pixels before allocating them (read once, at
    // the first decoding; a value the environment sets already stands).
    static const bool limited = [] {
        ::setenv("OPENCV_IO_MAX_IMAGE_PIXELS", std::to_string(kMaximumSide * kMaximumSide).c_str(), 0);
        return true;
    }();
    (void)limited;
    std::shared_ptr<AVCaptureFrameSource> source(new AVCaptureFrameSource);
    State& state = *source->state_;
    try {
        // A picture first; what is no picture is tried as a movie.
        state.still = cv::imread(path, cv::IMREAD_COLOR);
        if (state.still.empty()) {
            state.isMovie = state.capture.open(path, cv::CAP_FFMPEG);
            if (state.isMovie) source->frameInterval_ = intervalOf(state.capture);
        }
    } catch (const cv::Exception&) {
        state.still.release();
        state.isMovie = false;
    }
    // A source is usable only when its first picture can be read.
    if ((!state.still.empty() && !acceptable(state.still)) || (state.still.empty() && !state.isMovie) ||
        !source->readFrame()) {
        if (error) *error = sourceError(EINVAL, path);
        return nullptr;
    }
    if (state.isMovie) state.capture.set(cv::CAP_PROP_POS_FRAMES, 0);
    return source;
}

Ref<CVPixelBuffer> AVCaptureFrameSource::readFrame() {
    std::lock_guard lock(mutex_);
    State& state = *state_;
    if (!state.still.empty()) return toPixelBuffer(state.still);
    cv::Mat frame;
    try {
        if (!state.capture.read(frame) && state.isMovie) {
            // A movie plays again from its start.
            state.capture.set(cv::CAP_PROP_POS_FRAMES, 0);
            state.capture.read(frame);
        }
    } catch (const cv::Exception&) {
        return nullptr;
    }
    return toPixelBuffer(frame);
}
