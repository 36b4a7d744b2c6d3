// The camera preview: its options, the capture session and its camera, the preview layer and snapshots.
#include "Kestrel/View/CameraPreview/KCameraPreviewView.h"

#include "Kestrel/Categories/UIImage+KUIImageEnhancements.h"
#include "Platform/AVFoundation/AVCaptureConnection.h"
#include "Platform/AVFoundation/AVCaptureDevice.h"
#include "Platform/AVFoundation/AVCaptureDeviceInput.h"
#include "Platform/AVFoundation/AVCaptureSession.h"
#include "Platform/AVFoundation/AVCaptureStillImageOutput.h"
#include "Platform/AVFoundation/AVCaptureVideoPreviewLayer.h"
#include "Platform/CoreImage/CIDetector.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/UIKit/UIColor.h"

const Ref<NSString> KCameraPreviewViewShouldDetectFacesOption = ns("KCameraPreviewViewShouldDetectFacesOption");
const Ref<NSString> KCameraPreviewViewShouldUseFrontFacingCameraOption =
    ns("KCameraPreviewViewShouldUseFrontFacingCameraOption");
const Ref<NSString> KCameraPreviewViewFaceDetectionFaceViewOption = ns("KCameraPreviewViewFaceDetectionFaceViewOption");
const Ref<NSString> KCameraPreviewViewFaceDetectionLeftEyeViewOption =
    ns("KCameraPreviewViewFaceDetectionLeftEyeViewOption");
const Ref<NSString> KCameraPreviewViewFaceDetectionRightEyeViewOption =
    ns("KCameraPreviewViewFaceDetectionRightEyeViewOption");
const Ref<NSString> KCameraPreviewViewFaceDetectionMouthViewOption = ns("KCameraPreviewViewFaceDetectionMouthViewOption");
const Ref<NSString> KCameraPreviewViewFaceDetectionLeftEyeSizeSideFaceWidthProportionOption =
    ns("KCameraPreviewViewFaceDetectionLeftEyeSizeSideFaceWidthProportionOption");
const Ref<NSString> KCameraPreviewViewFaceDetectionRightEyeSizeSideFaceWidthProportionOption =
    ns("KCameraPreviewViewFaceDetectionRightEyeSizeSideFaceWidthProportionOption");
const Ref<NSString> KCameraPreviewViewFaceDetectionMouthSizeWidthFaceWidthProportionOption =
    ns("KCameraPreviewViewFaceDetectionMouthSizeWidthFaceWidthProportionOption");
const Ref<NSString> KCameraPreviewViewFaceDetectionMouthSizeHeightFaceHeightProportionOption =
    ns("KCameraPreviewViewFaceDetectionMouthSizeHeightFaceHeightProportionOption");

K_DEFINE_CLASS(KCameraPreviewView)

Ref<AVCaptureDevice> KCaptureDeviceWithPosition(AVCaptureDevicePosition position) {
    auto devices = AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo);
    for (auto& object : *devices) {
        auto device = as<AVCaptureDevice>(object);
        if (device && device->position() == position) return device;
    }
    return nullptr;
}

Ref<KCameraPreviewView> KCameraPreviewView::viewWithFrame(CGRect frame) {
    auto view = make<KCameraPreviewView>();
    view->initWithFrame(frame);
    return view;
}

void KCameraPreviewView::initWithFrame(CGRect frame) {
    UIView::initWithFrame(frame);
    initOptionsStore();
    previewView_ = UIView::viewWithFrame(bounds());
    previewView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    previewView_->setClipsToBounds(true);
    addSubview(previewView_);
    initAVCapture();
    faceDetector_ = CIDetector::detectorOfType(CIDetectorTypeFace, nullptr,
                                               NSDictionary::dictionaryWithEntries({{CIDetectorAccuracy, CIDetectorAccuracyLow}}));
}

KCameraPreviewView::~KCameraPreviewView() { deallocAVCapture(); }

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
    stillImageOutput_->setOutputSettings(NSDictionary::dictionaryWithEntries({{AVVideoCodecKey, AVVideoCodecJPEG}}));
    K_ASSERT(captureSession_->canAddOutput(stillImageOutput_), "Cannot add _stillImageOutput to _captureSession");
    captureSession_->addOutput(stillImageOutput_);

    videoDataOutput_ = AVCaptureVideoDataOutput::output();
    videoDataOutput_->setVideoSettings(NSDictionary::dictionaryWithEntries(
        {{kCVPixelBufferPixelFormatTypeKey, NSNumber::numberWithUnsignedInt(kCVPixelFormatType_32BGRA)}}));
    videoDataOutput_->setAlwaysDiscardsLateVideoFrames(true);
    auto identifier = NSBundle::mainBundle()->bundleIdentifier();
    std::string label = (identifier ? identifier->utf8() : std::string()) + "." + description()->utf8() + ".videoDataOutput";
    videoDataOutputQueue_ = dispatch_queue_create(label.c_str(), DISPATCH_QUEUE_SERIAL);
    videoDataOutput_->setSampleBufferDelegateQueue(weakSelf<KCameraPreviewView>(), videoDataOutputQueue_);
    K_ASSERT(captureSession_->canAddOutput(videoDataOutput_), "Cannot add _videoDataOutput to _captureSession");
    captureSession_->addOutput(videoDataOutput_);

    capturePreviewLayer_ = AVCaptureVideoPreviewLayer::layerWithSession(captureSession_);
    capturePreviewLayer_->setBackgroundColor(UIColor::blackColor()->CGColor());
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
    if (capturePreviewLayer_) capturePreviewLayer_->removeFromSuperlayer();
    capturePreviewLayer_ = nullptr;
}

void KCameraPreviewView::initOptionsStore() {
    optionsStore_ = KOptionsStore::store();
    optionsStore_->setDelegate(weakSelf<KCameraPreviewView>());
    optionsStore_->setSupportedOptionNames(NSArray::arrayWithObjects(
        {KCameraPreviewViewShouldDetectFacesOption, KCameraPreviewViewShouldUseFrontFacingCameraOption,
         KCameraPreviewViewFaceDetectionFaceViewOption, KCameraPreviewViewFaceDetectionLeftEyeViewOption,
         KCameraPreviewViewFaceDetectionRightEyeViewOption, KCameraPreviewViewFaceDetectionMouthViewOption,
         KCameraPreviewViewFaceDetectionLeftEyeSizeSideFaceWidthProportionOption,
         KCameraPreviewViewFaceDetectionRightEyeSizeSideFaceWidthProportionOption,
         KCameraPreviewViewFaceDetectionMouthSizeWidthFaceWidthProportionOption,
         KCameraPreviewViewFaceDetectionMouthSizeHeightFaceHeightProportionOption}));
    Class number = NSNumber::classObject();
    optionsStore_->setOptionClasses(NSDictionary::dictionaryWithEntries(
        {{KCameraPreviewViewShouldDetectFacesOption, number},
         {KCameraPreviewViewShouldUseFrontFacingCameraOption, number},
         {KCameraPreviewViewFaceDetectionLeftEyeSizeSideFaceWidthProportionOption, number},
         {KCameraPreviewViewFaceDetectionRightEyeSizeSideFaceWidthProportionOption, number},
         {KCameraPreviewViewFaceDetectionMouthSizeWidthFaceWidthProportionOption, number},
         {KCameraPreviewViewFaceDetectionMouthSizeHeightFaceHeightProportionOption, number}}));
    optionsStore_->setDefaultOptions(NSDictionary::dictionaryWithEntries(
        {{KCameraPreviewViewShouldDetectFacesOption, NSNumber::numberWithBool(false)},
         {KCameraPreviewViewShouldUseFrontFacingCameraOption, NSNumber::numberWithBool(false)},
         {KCameraPreviewViewFaceDetectionLeftEyeSizeSideFaceWidthProportionOption, NSNumber::numberWithFloat(0.075f)},
         {KCameraPreviewViewFaceDetectionRightEyeSizeSideFaceWidthProportionOption, NSNumber::numberWithFloat(0.075f)},
         {KCameraPreviewViewFaceDetectionMouthSizeWidthFaceWidthProportionOption, NSNumber::numberWithFloat(0.25f)},
         {KCameraPreviewViewFaceDetectionMouthSizeHeightFaceHeightProportionOption, NSNumber::numberWithFloat(0.075f)}}));
}

bool KCameraPreviewView::boolOption(const Ref<NSString>& option) {
    auto number = as<NSNumber>(valueForOption(option));
    return number && number->boolValue();
}

CGFloat KCameraPreviewView::floatOption(const Ref<NSString>& option) {
    auto number = as<NSNumber>(valueForOption(option));
    return number ? number->floatValue() : 0;
}

UIImageOrientation KCameraPreviewView::snapshotImageOrientation(UIDeviceOrientation orientation, bool mirrored) {
    switch (orientation) {
        case UIDeviceOrientationPortraitUpsideDown:
            return mirrored ? UIImageOrientationRightMirrored : UIImageOrientationLeft;
        case UIDeviceOrientationLandscapeLeft: return mirrored ? UIImageOrientationDownMirrored : UIImageOrientationUp;
        case UIDeviceOrientationLandscapeRight: return mirrored ? UIImageOrientationUpMirrored : UIImageOrientationDown;
        default: return mirrored ? UIImageOrientationLeftMirrored : UIImageOrientationRight;
    }
}

void KCameraPreviewView::startPreview() { captureSession_->startRunning(); }

void KCameraPreviewView::stopPreview() { captureSession_->stopRunning(); }

void KCameraPreviewView::snapshotWithCompletionHandler(std::function<void(const Ref<UIImage>& image)> completionHandler) {
    auto connection = stillImageOutput_->connectionWithMediaType(AVMediaTypeVideo);
    UIDeviceOrientation orientation = UIDevice::currentDevice()->orientation();
    // The video orientation has no face-up, face-down or unknown: those leave it as it is.
    if (connection && orientation >= UIDeviceOrientationPortrait && orientation <= UIDeviceOrientationLandscapeRight) {
        connection->setVideoOrientation(AVCaptureVideoOrientation(orientation));
    }
    auto view = self<KCameraPreviewView>();
    stillImageOutput_->captureStillImageAsynchronouslyFromConnection(
        connection, [view, completionHandler](const Ref<CMSampleBuffer>& sample, const Ref<NSError>& error) {
            if (!completionHandler) return;
            auto data = sample && !error ? AVCaptureStillImageOutput::jpegStillImageNSDataRepresentation(sample) : nullptr;
            auto image = data ? UIImage::imageWithData(data) : nullptr;
            if (!image) {
                NSLog("KCameraPreviewView: no photograph (%@)", error);
                completionHandler(nullptr);
                return;
            }
            auto connection = view->videoDataOutputVideoConnection();
            bool mirrored = connection && connection->isVideoMirrored();
            completionHandler(KUIImageEnhancements_imageWithOrientation(
                image, snapshotImageOrientation(UIDevice::currentDevice()->orientation(), mirrored)));
        });
}

void KCameraPreviewView::layoutSubviews() {
    UIView::layoutSubviews();
    capturePreviewLayer_->setFrame(previewView_->bounds());
}

void KCameraPreviewView::optionsStoreDidChangeOptionFromValueToValue(const Ref<KOptionsStore>&,
                                                                     const Ref<NSString>& option, const Id&,
                                                                     const Id& toValue) {
    auto number = as<NSNumber>(toValue);
    bool on = number && number->boolValue();
    if (option->isEqualToString(KCameraPreviewViewShouldDetectFacesOption)) {
        videoDataOutputVideoConnection_->setEnabled(on);
        if (videoDataOutputVideoConnection_->isVideoMirroringSupported()) {
            videoDataOutputVideoConnection_->setVideoMirrored(boolOption(KCameraPreviewViewShouldUseFrontFacingCameraOption));
        }
        if (!on) {
            auto view = self<KCameraPreviewView>();
            dispatch_async(dispatch_get_main_queue(), [view] { view->hideFaceDetectionViews(); });
        }
    } else if (option->isEqualToString(KCameraPreviewViewShouldUseFrontFacingCameraOption)) {
        switchCamera(on);
    }
}

void KCameraPreviewView::switchCamera(bool front) {
    usesFrontCamera_ = front;
    AVCaptureDevicePosition wanted = front ? AVCaptureDevicePositionFront : AVCaptureDevicePositionBack;
    if (captureDevice_->position() == wanted) return;
    auto device = KCaptureDeviceWithPosition(wanted);
    K_ASSERT(device, "Could not access desired camera");
    Ref<NSError> error;
    auto input = AVCaptureDeviceInput::deviceInputWithDevice(device, &error);
    K_ASSERT(input, error ? error->localizedDescription()->utf8() : std::string());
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
