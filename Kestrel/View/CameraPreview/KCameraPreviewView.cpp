#include "Kestrel/View/CameraPreview/KCameraPreviewView.h"

#include <cmath>
#include <numbers>

#include "Kestrel/Categories/UIImage+KUIImageEnhancements.h"
#include "Platform/AVFoundation/AVCaptureConnection.h"
#include "Platform/AVFoundation/AVCaptureDevice.h"
#include "Platform/AVFoundation/AVCaptureDeviceInput.h"
#include "Platform/AVFoundation/AVCaptureSession.h"
#include "Platform/AVFoundation/AVCaptureStillImageOutput.h"
#include "Platform/AVFoundation/AVCaptureVideoPreviewLayer.h"
#include "Platform/CoreMedia/CMSampleBuffer.h"
#include "Platform/CoreImage/CIDetector.h"
#include "Platform/CoreImage/CIFaceFeature.h"
#include "Platform/CoreImage/CIImage.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSValue.h"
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

namespace {
bool isPortrait(UIDeviceOrientation orientation) {
    return orientation == UIDeviceOrientationPortrait || orientation == UIDeviceOrientationPortraitUpsideDown;
}

CGRect centred(CGPoint centre, CGFloat width, CGFloat height) {
    return CGRectMake(centre.x - width / 2, centre.y - height / 2, width, height);
}

// The view an overlay option gives for face i: the one view for every face, or element i of an array.
// `pastEnd` tells an array too short for i.
Ref<UIView> overlayView(const Id& value, NSUInteger i, bool* pastEnd = nullptr) {
    if (pastEnd) *pastEnd = false;
    if (auto view = as<UIView>(value)) return view;
    if (auto views = as<NSArray>(value)) {
        if (i >= views->count()) {
            if (pastEnd) *pastEnd = true;
            return nullptr;
        }
        return as<UIView>(views->objectAtIndex(i));
    }
    return nullptr;
}
}  // namespace

Ref<AVCaptureDevice> KCaptureDeviceWithPosition(AVCaptureDevicePosition position) {
    auto devices = AVCaptureDevice::devicesWithMediaType(AVMediaTypeVideo);
    for (auto& object : *devices) {
        auto device = as<AVCaptureDevice>(object);
        if (device && device->position() == position) return device;
    }
    return nullptr;
}

CGRect KVideoPreviewBoxForGravity(CGRect rect, CGRect cleanAperture, const Ref<AVCaptureVideoPreviewLayer>& layer,
                                  const Ref<AVCaptureConnection>& connection) {
    const CGFloat aw = cleanAperture.size.width, ah = cleanAperture.size.height;
    const CGSize frame = layer->frame().size;
    const CGFloat fw = frame.width, fh = frame.height;
    const CGFloat viewRatio = fw / fh, apertureRatio = ah / aw;
    const Ref<NSString>& gravity = layer->videoGravity();
    CGFloat bw = 0, bh = 0;
    if (gravity && gravity->isEqualToString(AVLayerVideoGravityResizeAspectFill)) {
        if (viewRatio > apertureRatio) {
            bw = fw, bh = aw * (fw / ah);
        } else {
            bw = ah * (fh / aw), bh = fh;
        }
    } else if (gravity && gravity->isEqualToString(AVLayerVideoGravityResizeAspect)) {
        if (viewRatio > apertureRatio) {
            bw = ah * (fh / aw), bh = fh;
        } else {
            bw = fw, bh = aw * (fw / ah);
        }
    } else if (gravity && gravity->isEqualToString(AVLayerVideoGravityResize)) {
        bw = fw, bh = fh;
    }
    // The box is centred on the layer: inside it when it is smaller, overflowing equally on both sides
    // when it fills the layer.
    const CGFloat bx = (fw - bw) / 2, by = (fh - bh) / 2;
    const CGFloat sx = bw / ah, sy = bh / aw;
    CGRect mapped = CGRectMake(rect.origin.y * sx, rect.origin.x * sy, rect.size.height * sx, rect.size.width * sy);
    if (connection && connection->isVideoMirrored()) {
        mapped.origin.x = bx + bw - mapped.size.width - mapped.origin.x;
    } else {
        mapped.origin.x += bx;
    }
    mapped.origin.y += by;
    return mapped;
}

CGAffineTransform KFaceViewTransformForOrientation(UIDeviceOrientation orientation, CGAffineTransform current) {
    switch (orientation) {
        case UIDeviceOrientationPortrait: return CGAffineTransformIdentity;
        case UIDeviceOrientationPortraitUpsideDown: return CGAffineTransformMakeRotation(std::numbers::pi);
        case UIDeviceOrientationLandscapeLeft: return CGAffineTransformMakeRotation(std::numbers::pi / 2);
        case UIDeviceOrientationLandscapeRight: return CGAffineTransformMakeRotation(-std::numbers::pi / 2);
        default: return current;
    }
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

int KCameraPreviewView::faceDetectorImageOrientation(UIDeviceOrientation orientation, bool frontCamera) {
    switch (orientation) {
        case UIDeviceOrientationPortraitUpsideDown: return 8;
        case UIDeviceOrientationLandscapeLeft: return frontCamera ? 3 : 1;
        case UIDeviceOrientationLandscapeRight: return frontCamera ? 1 : 3;
        default: return 6;
    }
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

void KCameraPreviewView::captureOutputDidOutputSampleBufferFromConnection(const Ref<AVCaptureOutput>&,
                                                                          const Ref<CMSampleBuffer>& sampleBuffer,
                                                                          const Ref<AVCaptureConnection>&) {
    // On the video-frame queue: only the detector and the frame are touched here.
    auto attachments = CMCopyDictionaryOfAttachments(sampleBuffer, kCMAttachmentMode_ShouldPropagate);
    auto image = CIImage::imageWithCVPixelBuffer(CMSampleBufferGetImageBuffer(sampleBuffer), attachments);
    int exif = faceDetectorImageOrientation(UIDevice::currentDevice()->orientation(), usesFrontCamera_);
    auto features = faceDetector_ ? faceDetector_->featuresInImage(
                                        image, NSDictionary::dictionaryWithEntries(
                                                   {{CIDetectorImageOrientation, NSNumber::numberWithInt(exif)}}))
                                  : NSArray::array();
    CGRect clap = CMVideoFormatDescriptionGetCleanAperture(CMSampleBufferGetFormatDescription(sampleBuffer), false);
    auto view = self<KCameraPreviewView>();
    dispatch_async(dispatch_get_main_queue(), [view, features, clap] {
        if (view->boolOption(KCameraPreviewViewShouldDetectFacesOption)) {
            view->showFaceDetectionViewsForFeaturesForVideoBoxOrientation(features, clap,
                                                                          UIDevice::currentDevice()->orientation());
        }
    });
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

void KCameraPreviewView::showFaceDetectionViewsForFeaturesForVideoBoxOrientation(const Ref<NSArray>& features,
                                                                                  CGRect clap,
                                                                                  UIDeviceOrientation orientation) {
    if (!boolOption(KCameraPreviewViewShouldDetectFacesOption)) return;
    hideFaceDetectionViews();
    auto view = self<KCameraPreviewView>();
    if (!features || features->count() == 0) {
        if (auto d = delegate()) d->cameraPreviewViewDidDetectFaces(view, NSArray::array());
        return;
    }
    const CGFloat leftEyeShare = floatOption(KCameraPreviewViewFaceDetectionLeftEyeSizeSideFaceWidthProportionOption);
    const CGFloat rightEyeShare = floatOption(KCameraPreviewViewFaceDetectionRightEyeSizeSideFaceWidthProportionOption);
    const CGFloat mouthWidthShare = floatOption(KCameraPreviewViewFaceDetectionMouthSizeWidthFaceWidthProportionOption);
    const CGFloat mouthHeightShare =
        floatOption(KCameraPreviewViewFaceDetectionMouthSizeHeightFaceHeightProportionOption);
    auto map = [&](CGRect rect) {
        return KVideoPreviewBoxForGravity(rect, clap, capturePreviewLayer_, videoDataOutputVideoConnection_);
    };
    // The mouth's size from a face's width and height: turned with the device in portrait.
    auto mouthRect = [&](CGPoint position, CGFloat fw, CGFloat fh) {
        return isPortrait(orientation) ? centred(position, fh * mouthHeightShare, fw * mouthWidthShare)
                                       : centred(position, fw * mouthWidthShare, fh * mouthHeightShare);
    };

    auto faces = NSMutableArray::array();
    for (auto& object : *features) {
        auto feature = as<CIFaceFeature>(object);
        if (!feature) continue;
        CGRect face = map(feature->bounds());
        auto entry = NSMutableDictionary::dictionary();
        entry->setObjectForKey(NSValue::valueWithCGRect(face), ns("frame"));
        if (feature->hasLeftEyePosition()) {
            CGFloat side = face.size.width * leftEyeShare;
            entry->setObjectForKey(NSValue::valueWithCGRect(map(centred(feature->leftEyePosition(), side, side))),
                                   ns("leftEyeRect"));
        }
        if (feature->hasRightEyePosition()) {
            CGFloat side = face.size.width * rightEyeShare;
            entry->setObjectForKey(NSValue::valueWithCGRect(map(centred(feature->rightEyePosition(), side, side))),
                                   ns("rightEyeRect"));
        }
        if (feature->hasMouthPosition()) {
            entry->setObjectForKey(
                NSValue::valueWithCGRect(map(mouthRect(feature->mouthPosition(), face.size.width, face.size.height))),
                ns("mouthRect"));
        }
        faces->addObject(entry);
    }
    if (auto d = delegate()) d->cameraPreviewViewDidDetectFaces(view, faces);

    Id faceOption = valueForOption(KCameraPreviewViewFaceDetectionFaceViewOption);
    if (!faceOption) return;
    Id leftEyeOption = valueForOption(KCameraPreviewViewFaceDetectionLeftEyeViewOption);
    Id rightEyeOption = valueForOption(KCameraPreviewViewFaceDetectionRightEyeViewOption);
    Id mouthOption = valueForOption(KCameraPreviewViewFaceDetectionMouthViewOption);
    auto place = [&](const Ref<UIView>& overlay, CGRect frame, bool transformFirst) {
        if (!overlay->superview()) addSubview(overlay);
        overlay->setFrame(frame);
        if (transformFirst) overlay->setTransform(KFaceViewTransformForOrientation(orientation, overlay->transform()));
        overlay->setHidden(false);
        if (!transformFirst) overlay->setTransform(KFaceViewTransformForOrientation(orientation, overlay->transform()));
    };
    for (NSUInteger i = 0; i < features->count(); ++i) {
        auto feature = as<CIFaceFeature>(features->objectAtIndex(i));
        auto faceView = overlayView(faceOption, i);
        if (!faceView || !feature) break;
        place(faceView, map(feature->bounds()), true);
        const CGFloat fw = faceView->bounds().size.width, fh = faceView->bounds().size.height;
        if (feature->hasLeftEyePosition()) {
            if (auto eye = overlayView(leftEyeOption, i)) {
                CGFloat side = fw * leftEyeShare;
                place(eye, map(centred(feature->leftEyePosition(), side, side)), false);
            }
        }
        if (feature->hasRightEyePosition()) {
            if (auto eye = overlayView(rightEyeOption, i)) {
                CGFloat side = fw * rightEyeShare;
                place(eye, map(centred(feature->rightEyePosition(), side, side)), false);
            }
        }
        if (feature->hasMouthPosition()) {
            if (auto mouth = overlayView(mouthOption, i)) place(mouth, map(mouthRect(feature->mouthPosition(), fw, fh)), false);
        }
    }
}

void KCameraPreviewView::hideFaceDetectionViews() {
    for (const auto& option : {KCameraPreviewViewFaceDetectionFaceViewOption, KCameraPreviewViewFaceDetectionLeftEyeViewOption,
                               KCameraPreviewViewFaceDetectionRightEyeViewOption,
                               KCameraPreviewViewFaceDetectionMouthViewOption}) {
        Id value = valueForOption(option);
        if (auto view = as<UIView>(value)) view->setHidden(true);
        if (auto views = as<NSArray>(value)) {
            for (auto& element : *views) {
                if (auto view = as<UIView>(element)) view->setHidden(true);
            }
        }
    }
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
