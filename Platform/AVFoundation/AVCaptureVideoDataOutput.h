#pragma once
// Hands each captured frame, as a BGRA sample, to a delegate on a dispatch queue of the caller's.
// While the delegate still works on a frame, later frames are dropped when late frames are discarded
// (the default), or queued behind it otherwise. A mirrored connection mirrors the frames.

#include <atomic>
#include <functional>

#include "Platform/AVFoundation/AVCaptureOutput.h"
#include "Platform/Foundation/DispatchQueue.h"
#include "Platform/Foundation/NSDictionary.h"

class AVCaptureConnection;
class AVCaptureVideoDataOutput;
class CMSampleBuffer;

class AVCaptureVideoDataOutputSampleBufferDelegate {
public:
    virtual ~AVCaptureVideoDataOutputSampleBufferDelegate() = default;
    virtual void captureOutputDidOutputSampleBufferFromConnection(const Ref<AVCaptureOutput>& output,
                                                                  const Ref<CMSampleBuffer>& sampleBuffer,
                                                                  const Ref<AVCaptureConnection>& connection) = 0;
};

class AVCaptureVideoDataOutput : public AVCaptureOutput {
    K_CLASS(AVCaptureVideoDataOutput, AVCaptureOutput)
    static Ref<AVCaptureVideoDataOutput> output();

    // Frames are always BGRA; the settings are kept as given.
    const Ref<NSDictionary>& videoSettings() const { return videoSettings_; }
    void setVideoSettings(const Ref<NSDictionary>& settings) { videoSettings_ = settings; }
    bool alwaysDiscardsLateVideoFrames() const { return discardsLateFrames_; }
    void setAlwaysDiscardsLateVideoFrames(bool discards) { discardsLateFrames_ = discards; }
    // The delegate is not owned; nil stops the delivery.
    void setSampleBufferDelegateQueue(const Weak<AVCaptureVideoDataOutputSampleBufferDelegate>& delegate,
                                      const dispatch_queue_t& queue);
    Ref<AVCaptureVideoDataOutputSampleBufferDelegate> sampleBufferDelegate() const;
    dispatch_queue_t sampleBufferCallbackQueue() const;

    void sessionDidCaptureFrame(const Ref<CVPixelBuffer>& frame, double time) override;

protected:
    AVCaptureVideoDataOutput() = default;

private:
    mutable std::mutex delegateMutex_;
    Weak<AVCaptureVideoDataOutputSampleBufferDelegate> delegate_;
    dispatch_queue_t queue_;
    Ref<NSDictionary> videoSettings_;
    std::atomic<bool> discardsLateFrames_{true};
    std::atomic<int> framesInFlight_{0};
};
