/*
 * Holds one device input and a list of outputs under a mutex, and links each output to the input
 * by a connection whenever either side is added. Starting schedules a repeating main-run-loop
 * timer at the source's frame interval. Each tick queues captureFrame on the serial capture queue
 * unless a capture is already pending. captureFrame reads one frame and hands it to the outputs
 * and the live preview layers. Stopping invalidates the timer and then drains the capture queue.
 */
#include "Platform/AVFoundation/AVCaptureSession.h"

#include <algorithm>

#include "Platform/AVFoundation/AVCaptureConnection.h"
#include "Platform/AVFoundation/AVCaptureDeviceInput.h"
#include "Platform/AVFoundation/AVCaptureFrameSource.h"
#include "Platform/AVFoundation/AVCaptureOutput.h"
#include "Platform/AVFoundation/AVCaptureVideoDataOutput.h"
#include "Platform/AVFoundation/AVCaptureVideoPreviewLayer.h"
#include "Platform/AVFoundation/AVMediaFormat.h"
#include "Platform/CoreMedia/CVPixelBuffer.h"
#include "Platform/Foundation/NSTimer.h"

K_DEFINE_CLASS(AVCaptureSession)

Ref<AVCaptureSession> AVCaptureSession::session() {
    auto session = make<AVCaptureSession>();
    // New sessions start with the high preset; the value is only stored and returned.
    session->preset_ = AVCaptureSessionPresetHigh;
    return session;
}

AVCaptureSession::~AVCaptureSession() {
    // Stops further ticks; the timer's block holds the session only weakly, so nothing runs for a
    // freed session.
    if (frameTimer_) frameTimer_->invalidate();
}

Ref<NSArray> AVCaptureSession::inputs() const {
    std::lock_guard lock(mutex_);
    auto array = NSMutableArray::array();
    for (auto& input : inputs_) array->addObject(input);
    return array;
}

Ref<NSArray> AVCaptureSession::outputs() const {
    std::lock_guard lock(mutex_);
    auto array = NSMutableArray::array();
    for (auto& output : outputs_) array->addObject(output);
    return array;
}

bool AVCaptureSession::canAddInput(const Ref<AVCaptureInput>& input) const {
    std::lock_guard lock(mutex_);
    // Only a device input, and only while none is held: a second camera is refused.
    return as<AVCaptureDeviceInput>(input) && inputs_.empty();
}

void AVCaptureSession::addInput(const Ref<AVCaptureInput>& input) {
    // canAddInput takes the mutex itself, so it runs before the lock is taken here; std::mutex is
    // not recursive.
    if (!canAddInput(input)) return;
    {
        std::lock_guard lock(mutex_);
        inputs_.push_back(input);
        connectLocked();
    }
    // Rescheduled outside the lock, because scheduleFrames calls cameraInput, which locks. Inside
    // a configuration block, the outermost commit reschedules instead.
    if (isRunning() && configurationDepth_ == 0) scheduleFrames();
}

void AVCaptureSession::removeInput(const Ref<AVCaptureInput>& input) {
    std::lock_guard lock(mutex_);
    auto found = std::find(inputs_.begin(), inputs_.end(), input);
    if (found == inputs_.end()) return;
    inputs_.erase(found);
    // The connections of the camera end with it.
    for (auto& output : outputs_) output->setConnection(nullptr);
}

bool AVCaptureSession::canAddOutput(const Ref<AVCaptureOutput>& output) const {
    std::lock_guard lock(mutex_);
    // output->session() reads the output's own mutex. An output already in any session, or already
    // in this list, is refused.
    return output && !output->session() && std::find(outputs_.begin(), outputs_.end(), output) == outputs_.end();
}

void AVCaptureSession::addOutput(const Ref<AVCaptureOutput>& output) {
    if (!canAddOutput(output)) return;
    std::lock_guard lock(mutex_);
    outputs_.push_back(output);
    // The output keeps only a weak link back, which setSession({}) clears on removal.
    output->setSession(weakSelf<AVCaptureSession>());
    connectLocked();
}

void AVCaptureSession::removeOutput(const Ref<AVCaptureOutput>& output) {
    std::lock_guard lock(mutex_);
    auto found = std::find(outputs_.begin(), outputs_.end(), output);
    if (found == outputs_.end()) return;
    output->setConnection(nullptr);
    output->setSession({});
    outputs_.erase(found);
}

void AVCaptureSession::connectLocked() {
    // Only the front input counts. Outputs added while there is no input stay unconnected until
    // addInput calls this again.
    auto input = inputs_.empty() ? nullptr : as<AVCaptureDeviceInput>(inputs_.front());
    if (!input) return;
    for (auto& output : outputs_) {
        auto connection = output->connection();
        // An output already connected to this input keeps its connection. One with none, or with a
        // connection to an earlier input, gets a new one.
        if (!connection || connection->input() != input) {
            output->setConnection(AVCaptureConnection::connectionWithInputOutput(input, output));
        }
    }
}

void AVCaptureSession::beginConfiguration() { ++configurationDepth_; }

void AVCaptureSession::commitConfiguration() {
    // Only the outermost commit reschedules. For example, begin, begin, commit leaves the depth at
    // 1 and does nothing; the second commit reaches 0. A commit at depth 0 is ignored.
    if (configurationDepth_ > 0 && --configurationDepth_ == 0 && isRunning()) scheduleFrames();
}

void AVCaptureSession::startRunning() {
    {
        std::lock_guard lock(mutex_);
        if (running_) return;
        running_ = true;
    }
    // With no camera input yet, no timer is made; addInput schedules it later.
    scheduleFrames();
}

void AVCaptureSession::stopRunning() {
    {
        std::lock_guard lock(mutex_);
        if (!running_) return;
        running_ = false;
    }
    // frameTimer_ is touched without the mutex, so start, stop and scheduling stay on the main
    // thread.
    if (frameTimer_) frameTimer_->invalidate();
    frameTimer_ = nullptr;
    // The frame being read finishes before the session counts as stopped.
    dispatch_sync(captureQueue_, [] {});
}

bool AVCaptureSession::isRunning() const {
    std::lock_guard lock(mutex_);
    return running_;
}

Ref<AVCaptureDeviceInput> AVCaptureSession::cameraInput() const {
    std::lock_guard lock(mutex_);
    return inputs_.empty() ? nullptr : as<AVCaptureDeviceInput>(inputs_.front());
}

void AVCaptureSession::scheduleFrames() {
    // The old timer is invalidated first, so a reschedule after a new input or a commit never
    // leaves two timers firing.
    if (frameTimer_) frameTimer_->invalidate();
    frameTimer_ = nullptr;
    auto input = cameraInput();
    if (!input) return;
    Weak<AVCaptureSession> weak = weakSelf<AVCaptureSession>();
    // The timer repeats at the source's own interval, for example every 1/30 s by default.
    frameTimer_ = NSTimer::scheduledTimerWithTimeInterval(
        input->frameSource()->frameInterval(), true, [weak](const Ref<NSTimer>&) {
            auto session = weak.lock();
            if (!session) return;
            {
                // A frame still being read makes this one late: it is skipped.
                std::lock_guard lock(session->mutex_);
                if (session->capturePending_) return;
                session->capturePending_ = true;
            }
            // The queued block also holds the session weakly, so a session freed before it runs
            // captures nothing.
            dispatch_async(session->captureQueue_, [weak] {
                if (auto session = weak.lock()) session->captureFrame();
            });
        });
}

void AVCaptureSession::captureFrame() {
    std::vector<Ref<AVCaptureOutput>> outputs;
    std::vector<Ref<AVCaptureVideoPreviewLayer>> layers;
    {
        std::lock_guard lock(mutex_);
        // Cleared first, so the next tick can queue again even when this capture returns early.
        capturePending_ = false;
        // A capture queued just before stopRunning finds running_ false and reads nothing.
        if (!running_) return;
        // Copies are taken under the lock so outputs and layers are called without it. Changes
        // made during delivery take effect with the next frame. Layers already freed are left out.
        outputs = outputs_;
        for (auto& weak : previewLayers_) {
            if (auto layer = weak.lock()) layers.push_back(layer);
        }
    }
    auto input = cameraInput();
    auto frame = input ? input->frameSource()->readFrame() : nullptr;
    if (!frame) return;
    latestFrame_ = frame;
    // Time counts delivered frames only. With a 1/30 s interval, the third frame read (count 2)
    // gets 2/30 ≈ 0.0667 s; skipped ticks and failed reads do not advance it.
    double time = double(framesCaptured_++) * input->frameSource()->frameInterval();
    for (auto& output : outputs) output->sessionDidCaptureFrame(frame, time);
    for (auto& layer : layers) layer->showFrameOnMainQueue(frame);
}

void AVCaptureSession::performOnCaptureQueue(dispatch_block_t block) { dispatch_async(captureQueue_, std::move(block)); }

// Called on the capture queue. When no tick has captured yet, for example a still photo right
// after start, a frame is read directly; that read does not advance framesCaptured_.
Ref<CVPixelBuffer> AVCaptureSession::latestFrame() {
    if (!latestFrame_) {
        if (auto input = cameraInput()) latestFrame_ = input->frameSource()->readFrame();
    }
    return latestFrame_;
}

void AVCaptureSession::addPreviewLayer(const Weak<AVCaptureVideoPreviewLayer>& layer) {
    std::lock_guard lock(mutex_);
    previewLayers_.push_back(layer);
}

void AVCaptureSession::waitUntilCapturedFramesDelivered() {
    // The empty sync waits for every capture already queued. Each video data output's delegate
    // queue is then synced, so the blocks those captures posted have run. Other outputs have no
    // such queue.
    dispatch_sync(captureQueue_, [] {});
    auto all = outputs();
    for (auto& object : *all) {
        auto output = as<AVCaptureVideoDataOutput>(object);
        if (auto queue = output ? output->sampleBufferCallbackQueue() : nullptr) dispatch_sync(queue, [] {});
    }
}
