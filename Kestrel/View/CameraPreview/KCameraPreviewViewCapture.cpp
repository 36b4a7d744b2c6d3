// The camera preview's capture graph: the camera, the session with its still and video-frame outputs, the
// preview layer that shows it, and the change of camera.
#include "Kestrel/View/CameraPreview/KCameraPreviewView.h"

#include <string>

#include "Platform/AVFoundation/AVCaptureConnection.h"
#include "Platform/AVFoundation/AVCaptureDevice.h"
#include "Platform/AVFoundation/AVCaptureDeviceInput.h"
#include "Platform/AVFoundation/AVCaptureSession.h"
#include "Platform/AVFoundation/AVCaptureStillImageOutput.h"
#include "Platform/AVFoundation/AVCaptureVideoPreviewLayer.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/UIKit/UIColor.h"

// Returns the first video device, in the system's listing order, that sits on the wanted side.
// Entries that are not capture devices are skipped, and nullptr means no camera faces that way.
Ref<AVCaptureDevice> KCaptureDeviceWithPosition(AVCaptureDevicePosition position) {
    auto devices = AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo);
    for (auto& object : *devices) {
        auto device = as<AVCaptureDevice>(object);
        if (device && device->position() == position) return device;
    }
    return nullptr;
}

// Order matters here. The frame connection is looked up only after the video input and the
// video-frame output are both in the session, because it exists only once the two are joined. Each
// addition is first asserted to be accepted by the session.
void KCameraPreviewView::initAVCapture() {
    captureSession_ = AVCaptureSession::session();
    captureSession_->setSessionPreset(AVCaptureSessionPresetHigh);

    captureDevice_ = KCaptureDeviceWithPosition(AVCaptureDevicePositionBack);
    K_ASSERT(captureDevice_, "Could not access back camera");
    Ref<NSError> error;
    captureDeviceInput_ = AVCaptureDeviceInput::deviceInputWithDevice(captureDevice_, &error);
    K_ASSERT(captureDeviceInput_, error ? error->localizedDescription()->utf8() : std::string());
    K_ASSERT(captureSession_->canAddInput(captureDeviceInput_), "Cannot add _captureDeviceInput to _captureSession");
    captureSession_->addInput(captureDeviceInput_);

    stillImageOutput_ = AVCaptureStillImageOutput::output();
    // JPEG is the format the snapshot path reads back with jpegStillImageNSDataRepresentation.
    stillImageOutput_->setOutputSettings(NSDictionary::dictionaryWithEntries({{AVVideoCodecKey, AVVideoCodecJPEG}}));
    K_ASSERT(captureSession_->canAddOutput(stillImageOutput_), "Cannot add _stillImageOutput to _captureSession");
    captureSession_->addOutput(stillImageOutput_);

    videoDataOutput_ = AVCaptureVideoDataOutput::output();
    videoDataOutput_->setVideoSettings(NSDictionary::dictionaryWithEntries(
        {{kCVPixelBufferPixelFormatTypeKey, NSNumber::numberWithUnsignedInt(kCVPixelFormatType_32BGRA)}}));
    // Frames that arrive while the queue is busy are dropped instead of queuing behind it.
    videoDataOutput_->setAlwaysDiscardsLateVideoFrames(true);
    auto identifier = NSBundle::mainBundle()->bundleIdentifier();
    // The label is the bundle identifier (empty when missing), the view's description and a fixed
    // suffix, joined by dots.
    std::string label = (identifier ? identifier->utf8() : std::string()) + "." + description()->utf8() + ".videoDataOutput";
    // Because the queue is serial, the frame callback never runs twice at once.
    videoDataOutputQueue_ = dispatch_queue_create(label.c_str(), DISPATCH_QUEUE_SERIAL);
    videoDataOutput_->setSampleBufferDelegateQueue(weakSelf<KCameraPreviewView>(), videoDataOutputQueue_);
    K_ASSERT(captureSession_->canAddOutput(videoDataOutput_), "Cannot add _videoDataOutput to _captureSession");
    captureSession_->addOutput(videoDataOutput_);

    capturePreviewLayer_ = AVCaptureVideoPreviewLayer::layerWithSession(captureSession_);
    capturePreviewLayer_->setBackgroundColor(UIColor::blackColor()->CGColor());
    // KVideoPreviewBoxForGravity reads this gravity back to place face rectangles over the
    // letterboxed video.
    capturePreviewLayer_->setVideoGravity(AVLayerVideoGravityResizeAspect);

    videoDataOutputVideoConnection_ = videoDataOutput_->connectionWithMediaType(AVMediaTypeVideo);
    videoDataOutputVideoConnection_->setEnabled(true);
    if (videoDataOutputVideoConnection_->isVideoMirroringSupported()) {
        videoDataOutputVideoConnection_->setVideoMirrored(boolOption(KCameraPreviewViewShouldUseFrontFacingCameraOption));
    }

    previewView_->layer()->setMasksToBounds(true);
    capturePreviewLayer_->setFrame(previewView_->layer()->bounds());
    previewView_->layer()->addSublayer(capturePreviewLayer_);
}

// The frame delegate is detached before the session stops, then every capture member is dropped.
// The members used here are null-checked, so this also works when initAVCapture never ran.
void KCameraPreviewView::deallocAVCapture() {
    if (videoDataOutput_) videoDataOutput_->setSampleBufferDelegateQueue({}, nullptr);
    if (captureSession_ && captureSession_->isRunning()) captureSession_->stopRunning();
    captureSession_ = nullptr;
    captureDevice_ = nullptr;
    captureDeviceInput_ = nullptr;
    stillImageOutput_ = nullptr;
    videoDataOutput_ = nullptr;
    videoDataOutputQueue_ = nullptr;
    videoDataOutputVideoConnection_ = nullptr;
    // The layer is removed from its superlayer, which would otherwise keep it on screen after the
    // reference is dropped.
    if (capturePreviewLayer_) capturePreviewLayer_->removeFromSuperlayer();
    capturePreviewLayer_ = nullptr;
}

// Assumes initAVCapture has run, because captureSession_ is used unchecked; stopPreview and
// layoutSubviews make the same assumption.
void KCameraPreviewView::startPreview() { captureSession_->startRunning(); }

void KCameraPreviewView::stopPreview() { captureSession_->stopRunning(); }

void KCameraPreviewView::layoutSubviews() {
    UIView::layoutSubviews();
    capturePreviewLayer_->setFrame(previewView_->bounds());
}

// usesFrontCamera_ is stored even when no switch follows, since the frame callback reads it for
// the detector. The input swap sits between beginConfiguration and commitConfiguration, so the
// session applies the removal and the addition as one change. Every input is removed, not only
// captureDeviceInput_.
void KCameraPreviewView::switchCamera(bool front) {
    usesFrontCamera_ = front;
    AVCaptureDevicePosition wanted = front ? AVCaptureDevicePositionFront : AVCaptureDevicePositionBack;
    if (captureDevice_->position() == wanted) return;
    auto device = KCaptureDeviceWithPosition(wanted);
    K_ASSERT(device, "Could not access desired camera");
    Ref<NSError> error;
    auto input = AVCaptureDeviceInput::deviceInputWithDevice(device, &error);
    K_ASSERT(input, error ? error->localizedDescription()->utf8() : std::string());
    // Read before the swap, because its connection goes away with the old input.
    bool enabled = videoDataOutputVideoConnection_->isEnabled();
    captureSession_->beginConfiguration();
    auto inputs = captureSession_->inputs();
    for (auto& old : *inputs) captureSession_->removeInput(as<AVCaptureInput>(old));
    captureSession_->addInput(input);
    captureSession_->commitConfiguration();
    captureDevice_ = device;
    captureDeviceInput_ = input;
    // The old connection ended with the old input: the output's new one takes its settings.
    videoDataOutputVideoConnection_ = videoDataOutput_->connectionWithMediaType(AVMediaTypeVideo);
    videoDataOutputVideoConnection_->setEnabled(enabled);
    if (videoDataOutputVideoConnection_->isVideoMirroringSupported()) {
        videoDataOutputVideoConnection_->setVideoMirrored(front);
    }
}
