// The camera preview's photographs: the still taken from the session, turned as the device is held.
#include "Kestrel/View/CameraPreview/KCameraPreviewView.h"

#include "Kestrel/Categories/UIImage+KUIImageEnhancements.h"
#include "Platform/AVFoundation/AVCaptureConnection.h"
#include "Platform/AVFoundation/AVCaptureStillImageOutput.h"
#include "Platform/Foundation/NSLog.h"

UIImageOrientation KCameraPreviewView::snapshotImageOrientation(UIDeviceOrientation orientation, bool mirrored) {
    switch (orientation) {
        case UIDeviceOrientationPortraitUpsideDown:
            return mirrored ? UIImageOrientationRightMirrored : UIImageOrientationLeft;
        case UIDeviceOrientationLandscapeLeft: return mirrored ? UIImageOrientationDownMirrored : UIImageOrientationUp;
        case UIDeviceOrientationLandscapeRight: return mirrored ? UIImageOrientationUpMirrored : UIImageOrientationDown;
        default: return mirrored ? UIImageOrientationLeftMirrored : UIImageOrientationRight;
    }
}

void KCameraPreviewView::snapshotWithCompletionHandler(std::function<void(const Ref<UIImage>& image)> completionHandler) {
    auto connection = stillImageOutput_->connectionWithMediaType(AVMediaTypeVideo);
    UIDeviceOrientation orientation = UIDevice::currentDevice()->orientation();
    // The video orientation has no face-up, face-down or unknown: those leave it as it is.
    if (connection && orientation >= UIDeviceOrientationPortrait && orientation <= UIDeviceOrientationLandscapeRight) {
        connection->setVideoOrientation(AVCaptureVideoOrientation(orientation));
    }
    // The photograph's orientation is settled here, on the thread that owns the view: the handler runs on
    // the capture thread, where a camera switch could be replacing the video-frame connection and the
    // device's orientation may be changing. The handler keeps neither the view nor its connection.
    bool mirrored = videoDataOutputVideoConnection_ && videoDataOutputVideoConnection_->isVideoMirrored();
    UIImageOrientation imageOrientation = snapshotImageOrientation(orientation, mirrored);
    stillImageOutput_->captureStillImageAsynchronouslyFromConnection(
        connection, [imageOrientation, completionHandler](const Ref<CMSampleBuffer>& sample, const Ref<NSError>& error) {
            if (!completionHandler) return;
            auto data = sample && !error ? AVCaptureStillImageOutput::jpegStillImageNSDataRepresentation(sample) : nullptr;
            auto image = data ? UIImage::imageWithData(data) : nullptr;
            if (!image) {
                NSLog("KCameraPreviewView: no photograph (%@)", error);
                completionHandler(nullptr);
                return;
            }
            completionHandler(KUIImageEnhancements_imageWithOrientation(image, imageOrientation));
        });
}
