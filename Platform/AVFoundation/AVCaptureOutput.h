#pragma once
// What a capture session hands its samples to. An output has one connection while the session has a
// camera input; the session makes and ends it.

#include <mutex>

#include "Platform/CoreMedia/CVPixelBuffer.h"
#include "Platform/Foundation/NSArray.h"

class AVCaptureConnection;
class AVCaptureSession;

class AVCaptureOutput : public NSObject {
    K_CLASS(AVCaptureOutput, NSObject)

    Ref<NSArray> connections() const;
    Ref<AVCaptureConnection> connectionWithMediaType(const Ref<NSString>& mediaType) const;

    // The session's side: the session the output is in, its connection (nil ends it), and each frame
    // the session captured (on the session's capture queue).
    Ref<AVCaptureSession> session() const;
    void setSession(const Weak<AVCaptureSession>& session);
    Ref<AVCaptureConnection> connection() const;
    void setConnection(const Ref<AVCaptureConnection>& connection);
    virtual void sessionDidCaptureFrame(const Ref<CVPixelBuffer>& frame, double time);

protected:
    AVCaptureOutput() = default;

private:
    mutable std::mutex mutex_;
    Weak<AVCaptureSession> session_;
    Ref<AVCaptureConnection> connection_;
};
