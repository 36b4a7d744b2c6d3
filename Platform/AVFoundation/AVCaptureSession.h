#pragma once
// A capture session: one camera input feeding its outputs and preview layers. While it runs, a timer of
// the main run loop paces the camera's frames (its frame rate); each frame is read on the session's
// capture queue and handed to the outputs there. Inputs and outputs may change while it runs.

#include <functional>
#include <mutex>
#include <vector>

#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NSArray.h"

class AVCaptureDeviceInput;
class AVCaptureInput;
class AVCaptureOutput;
class AVCaptureVideoPreviewLayer;
class CVPixelBuffer;
class NSTimer;

class AVCaptureSession : public NSObject {
    K_CLASS(AVCaptureSession, NSObject)
    static Ref<AVCaptureSession> session();
    ~AVCaptureSession() override;

    const Ref<NSString>& sessionPreset() const { return preset_; }
    void setSessionPreset(const Ref<NSString>& preset) { preset_ = preset; }

    Ref<NSArray> inputs() const;
    Ref<NSArray> outputs() const;
    // One camera input at a time; an output once.
    bool canAddInput(const Ref<AVCaptureInput>& input) const;
    void addInput(const Ref<AVCaptureInput>& input);
    void removeInput(const Ref<AVCaptureInput>& input);
    bool canAddOutput(const Ref<AVCaptureOutput>& output) const;
    void addOutput(const Ref<AVCaptureOutput>& output);
    void removeOutput(const Ref<AVCaptureOutput>& output);
    // Changes between the two take effect together at the commit.
    void beginConfiguration();
    void commitConfiguration();

    // On the main thread.
    void startRunning();
    void stopRunning();
    bool isRunning() const;

    // The capture side: runs the block on the capture queue; the camera's latest frame (read now when
    // none was), on that queue only.
    void performOnCaptureQueue(dispatch_block_t block);
    Ref<CVPixelBuffer> latestFrame();
    void addPreviewLayer(const Weak<AVCaptureVideoPreviewLayer>& layer);
    // Waits until the frames captured so far have been handed to the outputs and their delegates'
    // queues have run them (tests; the main queue's blocks are then posted).
    void waitUntilCapturedFramesDelivered();

protected:
    AVCaptureSession() = default;

private:
    Ref<AVCaptureDeviceInput> cameraInput() const;
    void connectLocked();
    void scheduleFrames();
    void captureFrame();

    mutable std::mutex mutex_;
    Ref<NSString> preset_;
    std::vector<Ref<AVCaptureInput>> inputs_;
    std::vector<Ref<AVCaptureOutput>> outputs_;
    std::vector<Weak<AVCaptureVideoPreviewLayer>> previewLayers_;
    int configurationDepth_ = 0;
    bool running_ = false;
    Ref<NSTimer> frameTimer_;
    dispatch_queue_t captureQueue_ = dispatch_queue_create("AVCaptureSession.capture", DISPATCH_QUEUE_SERIAL);
    Ref<CVPixelBuffer> latestFrame_;  // on the capture queue
    long framesCaptured_ = 0;         // on the capture queue
    bool capturePending_ = false;
};
