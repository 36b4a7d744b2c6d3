/*
 * Delivers frames to a delegate. The session calls sessionDidCaptureFrame on the capture queue; it
 * wraps the frame in a timed sample and posts it to the delegate's queue. framesInFlight_ counts
 * posted samples not yet finished, which lets late frames be dropped.
 */
#include "Platform/AVFoundation/AVCaptureVideoDataOutput.h"

#include "Platform/AVFoundation/AVCaptureConnection.h"
#include "Platform/CoreMedia/CMSampleBuffer.h"

K_DEFINE_CLASS(AVCaptureVideoDataOutput)

Ref<AVCaptureVideoDataOutput> AVCaptureVideoDataOutput::output() { return make<AVCaptureVideoDataOutput>(); }

void AVCaptureVideoDataOutput::setSampleBufferDelegateQueue(
    const Weak<AVCaptureVideoDataOutputSampleBufferDelegate>& delegate, const dispatch_queue_t& queue) {
    // Delegate and queue change together under the lock, so a reader never sees one without the
    // other.
    std::lock_guard lock(delegateMutex_);
    delegate_ = delegate;
    queue_ = queue;
}

Ref<AVCaptureVideoDataOutputSampleBufferDelegate> AVCaptureVideoDataOutput::sampleBufferDelegate() const {
    std::lock_guard lock(delegateMutex_);
    return delegate_.lock();
}

dispatch_queue_t AVCaptureVideoDataOutput::sampleBufferCallbackQueue() const {
    std::lock_guard lock(delegateMutex_);
    return queue_;
}

void AVCaptureVideoDataOutput::sessionDidCaptureFrame(const Ref<CVPixelBuffer>& frame, double time) {
    auto connection = this->connection();
    auto queue = sampleBufferCallbackQueue();
    // Delivery needs an enabled connection, a queue and a delegate still alive.
    if (!connection || !connection->isEnabled() || !queue || !sampleBufferDelegate()) return;
    // For example, while the delegate is still on frame 1 (count 1), frame 2 is dropped when
    // discarding. Otherwise it is queued and the count becomes 2.
    if (discardsLateFrames_ && framesInFlight_ > 0) return;
    auto pixels = connection->isVideoMirrored() ? frame->mirroredPixelBuffer() : frame;
    auto sample = CMSampleBuffer::sampleBufferWithPixelBuffer(pixels, time);
    ++framesInFlight_;
    auto self = this->self<AVCaptureVideoDataOutput>();
    // The block holds the output strongly so the count is always decremented. The delegate is
    // looked up again when the block runs, so a delegate freed meanwhile is skipped.
    dispatch_async(queue, [self, sample, connection] {
        if (auto delegate = self->sampleBufferDelegate()) {
            delegate->captureOutputDidOutputSampleBufferFromConnection(self, sample, connection);
        }
        --self->framesInFlight_;
    });
}
