/*
 * Keeps an output's session, held weakly, and its one connection under a single mutex. The session
 * sets both. The array and media-type lookups read that one connection. The per-frame hook does
 * nothing here, for subclasses to override.
 */
#include "Platform/AVFoundation/AVCaptureOutput.h"

#include "Platform/AVFoundation/AVCaptureConnection.h"
#include "Platform/AVFoundation/AVCaptureSession.h"

K_DEFINE_CLASS(AVCaptureOutput)

Ref<NSArray> AVCaptureOutput::connections() const {
    auto connection = this->connection();
    // No connection gives an empty array, not nil.
    return connection ? NSArray::arrayWithObjects({connection}) : NSArray::array();
}

Ref<AVCaptureConnection> AVCaptureOutput::connectionWithMediaType(const Ref<NSString>& mediaType) const {
    auto connection = this->connection();
    return connection && connection->hasMediaType(mediaType) ? connection : nullptr;
}

Ref<AVCaptureSession> AVCaptureOutput::session() const {
    std::lock_guard lock(mutex_);
    // Nil once the session is freed. The session holds its outputs strongly, so the weak link
    // keeps the two from owning each other.
    return session_.lock();
}

void AVCaptureOutput::setSession(const Weak<AVCaptureSession>& session) {
    std::lock_guard lock(mutex_);
    session_ = session;
}

Ref<AVCaptureConnection> AVCaptureOutput::connection() const {
    std::lock_guard lock(mutex_);
    return connection_;
}

void AVCaptureOutput::setConnection(const Ref<AVCaptureConnection>& connection) {
    std::lock_guard lock(mutex_);
    connection_ = connection;
}

void AVCaptureOutput::sessionDidCaptureFrame(const Ref<CVPixelBuffer>&, double) {}
