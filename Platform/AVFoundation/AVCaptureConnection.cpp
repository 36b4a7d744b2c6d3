/*
 * Makes connections that hold only weak references to both ends, and reports video as the only
 * media type.
 */
#include "Platform/AVFoundation/AVCaptureConnection.h"

#include "Platform/AVFoundation/AVCaptureDeviceInput.h"
#include "Platform/AVFoundation/AVCaptureOutput.h"

K_DEFINE_CLASS(AVCaptureConnection)

Ref<AVCaptureConnection> AVCaptureConnection::connectionWithInputOutput(const Ref<AVCaptureDeviceInput>& input,
                                                                       const Ref<AVCaptureOutput>& output) {
    auto connection = make<AVCaptureConnection>();
    connection->input_ = input;
    connection->output_ = output;
    return connection;
}

bool AVCaptureConnection::hasMediaType(const Ref<NSString>& mediaType) const {
    // A nil media type gives false.
    return mediaType && mediaType->isEqualToString(AVMediaTypeVideo);
}

void AVCaptureConnection::setVideoOrientation(AVCaptureVideoOrientation orientation) {
    // Values from Portrait to LandscapeLeft inclusive are stored; any other value leaves the
    // orientation as it was.
    if (orientation >= AVCaptureVideoOrientationPortrait && orientation <= AVCaptureVideoOrientationLandscapeLeft) {
        orientation_ = orientation;
    }
}
