#pragma once
// A layer that shows a capture session's camera picture, scaled into its bounds as its video gravity
// says (the contents gravity of the same meaning). Each captured frame becomes its contents on the main
// queue.

#include "Platform/QuartzCore/CALayer.h"

class AVCaptureConnection;
class AVCaptureSession;
class CVPixelBuffer;

class AVCaptureVideoPreviewLayer : public CALayer {
    K_CLASS(AVCaptureVideoPreviewLayer, CALayer)
    // The layer keeps its session.
    static Ref<AVCaptureVideoPreviewLayer> layerWithSession(const Ref<AVCaptureSession>& session);

    const Ref<AVCaptureSession>& session() const { return session_; }
    const Ref<NSString>& videoGravity() const { return videoGravity_; }
    void setVideoGravity(const Ref<NSString>& gravity);

    // From the capture queue: the frame is shown once the main queue runs.
    void showFrameOnMainQueue(const Ref<CVPixelBuffer>& frame);

protected:
    AVCaptureVideoPreviewLayer() = default;

private:
    Ref<AVCaptureSession> session_;
    Ref<NSString> videoGravity_;
};
