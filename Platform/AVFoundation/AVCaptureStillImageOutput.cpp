/*
 * Takes a still photograph by queuing work on the session's capture queue. There it takes the
 * session's latest frame, mirrors it when the connection is mirrored, encodes it as JPEG through
 * the picture module and passes a sample buffer to the handler. Failures reach the handler as
 * POSIX errors: EINVAL before queuing, EAGAIN when no frame is available, EIO when encoding fails.
 */
#include "Platform/AVFoundation/AVCaptureStillImageOutput.h"

#include <cerrno>
#include <vector>

#include "Platform/AVFoundation/AVCaptureConnection.h"
#include "Platform/AVFoundation/AVCaptureFrameSource.h"
#include "Platform/AVFoundation/AVCaptureSession.h"
#include "Platform/CoreMedia/CMSampleBuffer.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/System/OpenCVModule.h"

K_DEFINE_CLASS(AVCaptureStillImageOutput)

namespace {
Ref<NSData> encodeJPEG(const Ref<CVPixelBuffer>& frame) {
    const OpenCVModuleFunctions* module = AVCaptureFrameSource::pictureModule("AVCaptureStillImageOutput");
    if (!module) return nullptr;
    std::vector<uint8_t> jpeg;
    if (!module->encodeJPEG(frame->baseAddress(), frame->width(), frame->height(), 90, &jpeg)) return nullptr;
    return NSData::dataWithVector(std::move(jpeg));
}
}  // namespace

Ref<AVCaptureStillImageOutput> AVCaptureStillImageOutput::output() { return make<AVCaptureStillImageOutput>(); }

void AVCaptureStillImageOutput::captureStillImageAsynchronouslyFromConnection(
    const Ref<AVCaptureConnection>& connection, CompletionHandler handler) {
    auto session = this->session();
    // Without a handler, nothing is checked or queued.
    if (!handler) return;
    // The connection must be the very object this output holds. One from another output, or from
    // an earlier camera, is refused.
    if (!session || !connection || connection != this->connection()) {
        handler(nullptr, NSError::errorWithPOSIXCode(EINVAL));
        return;
    }
    // The block holds the session and connection strongly, so both live until it runs.
    session->performOnCaptureQueue([session, connection, handler = std::move(handler)] {
        // A session stopped between the call and the block gives no frame, and so EAGAIN.
        auto frame = session->isRunning() ? session->latestFrame() : nullptr;
        if (!frame) {
            handler(nullptr, NSError::errorWithPOSIXCode(EAGAIN));
            return;
        }
        if (connection->isVideoMirrored()) frame = frame->mirroredPixelBuffer();
        auto jpeg = encodeJPEG(frame);
        if (!jpeg) {
            handler(nullptr, NSError::errorWithPOSIXCode(EIO));
            return;
        }
        handler(CMSampleBuffer::sampleBufferWithJPEGData(jpeg, frame->width(), frame->height()), nullptr);
    });
}

Ref<NSData> AVCaptureStillImageOutput::jpegStillImageNSDataRepresentation(const Ref<CMSampleBuffer>& sample) {
    // A nil sample gives nil data.
    return sample ? sample->dataBuffer() : nullptr;
}
