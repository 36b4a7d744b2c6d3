// The camera preview's face detection: the frames handed to the detector, the faces mapped from the video
// onto the preview, and the overlay views placed on them.
#include "Kestrel/View/CameraPreview/KCameraPreviewView.h"

#include <numbers>

#include "Platform/AVFoundation/AVCaptureConnection.h"
#include "Platform/AVFoundation/AVCaptureVideoPreviewLayer.h"
#include "Platform/CoreMedia/CMSampleBuffer.h"
#include "Platform/CoreImage/CIDetector.h"
#include "Platform/CoreImage/CIFaceFeature.h"
#include "Platform/CoreImage/CIImage.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSValue.h"

namespace {
// Only the two upright orientations count. Face-up, face-down and unknown fall to the landscape
// branch in mouthRect.
bool isPortrait(UIDeviceOrientation orientation) {
    return orientation == UIDeviceOrientationPortrait || orientation == UIDeviceOrientationPortraitUpsideDown;
}

// For example, a centre of (50, 40) with a size of 20 by 10 gives an origin of (40, 35).
CGRect centred(CGPoint centre, CGFloat width, CGFloat height) {
    return CGRectMake(centre.x - width / 2, centre.y - height / 2, width, height);
}

// The view an overlay option gives for face i: the one view for every face, or element i of an array.
// `pastEnd` tells an array too short for i.
Ref<UIView> overlayView(const Id& value, NSUInteger i, bool* pastEnd = nullptr) {
    if (pastEnd) *pastEnd = false;
    // A single view is returned for every i. For an array, element i is returned, or nullptr when
    // i is past the end or the element is not a view. Any other value gives nullptr.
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

// Maps a rectangle from video coordinates onto the preview layer; the aperture's width maps to the
// box's height. Example with ResizeAspect: an aperture of 1920 by 1080 and a layer of 320 by 480
// give viewRatio 0.667 above apertureRatio 0.5625. The box is then 270 by 480 at x 25, with sx =
// sy = 0.25.
CGRect KVideoPreviewBoxForGravity(CGRect rect, CGRect cleanAperture, const Ref<AVCaptureVideoPreviewLayer>& layer,
                                  const Ref<AVCaptureConnection>& connection) {
    const CGFloat aw = cleanAperture.size.width, ah = cleanAperture.size.height;
    const CGSize frame = layer->frame().size;
    const CGFloat fw = frame.width, fh = frame.height;
    const CGFloat viewRatio = fw / fh, apertureRatio = ah / aw;
    const Ref<NSString>& gravity = layer->videoGravity();
    // With no matching gravity the box stays 0 by 0, so sx and sy are 0 and every rectangle
    // collapses to a point at the layer's centre.
    CGFloat bw = 0, bh = 0;
    // ResizeAspectFill makes the box cover the layer, so one side overflows and bx or by goes
    // negative. With the example above, the box is 320 by about 569 and by is about −44.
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
    // The axes swap: the rectangle's y and height give x and width, and its x and width give y and
    // height. Example: origin (960, 540) with size 200 by 100 maps to (135, 240) with size 25 by
    // 50, before the offsets are added.
    CGRect mapped = CGRectMake(rect.origin.y * sx, rect.origin.x * sy, rect.size.height * sx, rect.size.width * sy);
    if (connection && connection->isVideoMirrored()) {
        // Mirroring flips the rectangle within the box. In the example, x becomes 25 + 270 − 25 −
        // 135 = 135, against 160 when not mirrored.
        mapped.origin.x = bx + bw - mapped.size.width - mapped.origin.x;
    } else {
        mapped.origin.x += bx;
    }
    mapped.origin.y += by;
    return mapped;
}

// Face-up, face-down and unknown return the current transform unchanged, so an overlay keeps its
// last turn while the device lies flat.
CGAffineTransform KFaceViewTransformForOrientation(UIDeviceOrientation orientation, CGAffineTransform current) {
    switch (orientation) {
        case UIDeviceOrientationPortrait: return CGAffineTransformIdentity;
        case UIDeviceOrientationPortraitUpsideDown: return CGAffineTransformMakeRotation(std::numbers::pi);
        case UIDeviceOrientationLandscapeLeft: return CGAffineTransformMakeRotation(std::numbers::pi / 2);
        case UIDeviceOrientationLandscapeRight: return CGAffineTransformMakeRotation(-std::numbers::pi / 2);
        default: return current;
    }
}

// Returns the EXIF orientation code that CIDetectorImageOrientation expects. Portrait and every
// unlisted orientation get 6, and the two landscape codes swap between the front and back cameras.
int KCameraPreviewView::faceDetectorImageOrientation(UIDeviceOrientation orientation, bool frontCamera) {
    switch (orientation) {
        case UIDeviceOrientationPortraitUpsideDown: return 8;
        case UIDeviceOrientationLandscapeLeft: return frontCamera ? 3 : 1;
        case UIDeviceOrientationLandscapeRight: return frontCamera ? 1 : 3;
        default: return 6;
    }
}

// Runs on videoDataOutputQueue_. The features, the clean aperture and the view go to the main
// queue, where the option is checked and the overlays are placed. Without a detector the features
// are an empty array, so the main queue reports no faces.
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

// Runs on the main queue and hides the old overlays first. Pass one gives the delegate one
// dictionary per face, holding its frame and any eye and mouth rectangles in layer coordinates.
// Pass two places the overlay views. Missing or empty features still report an empty array to the
// delegate.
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
    // The eye shares are fractions of the face's width and give a square's side; the mouth shares
    // are fractions of the face's width and height.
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
        // In portrait the sizes are built swapped, since the map swaps them back. Example: a face
        // of 100 by 120 with a width share of 0.5 and a height share of 0.25 gives a 30 by 50
        // rectangle before mapping.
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
            // The side comes from the mapped face's width; the square is built around the eye's
            // video position and mapped together with it.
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
    // Adds the overlay to this view only when it has no superview, then sets its frame and
    // transform. The face overlay is turned before it is shown; the eyes and mouth are turned
    // after.
    auto place = [&](const Ref<UIView>& overlay, CGRect frame, bool transformFirst) {
        if (!overlay->superview()) addSubview(overlay);
        overlay->setFrame(frame);
        if (transformFirst) overlay->setTransform(KFaceViewTransformForOrientation(orientation, overlay->transform()));
        overlay->setHidden(false);
        if (!transformFirst) overlay->setTransform(KFaceViewTransformForOrientation(orientation, overlay->transform()));
    };
    // Overlay i belongs to face i. With a single view in the option, every face moves that same
    // view, so only the last face's placement remains.
    for (NSUInteger i = 0; i < features->count(); ++i) {
        auto feature = as<CIFaceFeature>(features->objectAtIndex(i));
        auto faceView = overlayView(faceOption, i);
        // The pass stops at the first face that has no overlay view, such as when an array is
        // shorter than the list of faces, or at a non-face feature; the faces after it get no
        // overlay.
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

// Overlays are hidden but stay in the view hierarchy, so the next placement reuses them without
// adding them again.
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
