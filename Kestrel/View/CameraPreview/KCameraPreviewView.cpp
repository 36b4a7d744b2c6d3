// The camera preview: its options and what a change of them does, and the view that holds the picture.
#include "Kestrel/View/CameraPreview/KCameraPreviewView.h"

#include "Platform/AVFoundation/AVCaptureConnection.h"
#include "Platform/CoreImage/CIDetector.h"
#include "Platform/Foundation/NSNumber.h"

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

Ref<KCameraPreviewView> KCameraPreviewView::viewWithFrame(CGRect frame) {
    auto view = make<KCameraPreviewView>();
    view->initWithFrame(frame);
    return view;
}

void KCameraPreviewView::initWithFrame(CGRect frame) {
    // The superclass is initialized first, so bounds() is valid when the preview subview is sized.
    UIView::initWithFrame(frame);
    // The options store exists before initAVCapture builds the capture graph.
    initOptionsStore();
    previewView_ = UIView::viewWithFrame(bounds());
    // The preview subview resizes with this view and clips its contents to its bounds.
    previewView_->setAutoresizingMask(UIViewAutoresizingFlexibleWidth | UIViewAutoresizingFlexibleHeight);
    previewView_->setClipsToBounds(true);
    addSubview(previewView_);
    initAVCapture();
    // Low accuracy is requested, and no image context is given.
    faceDetector_ = CIDetector::detectorOfType(CIDetectorTypeFace, nullptr,
                                               NSDictionary::dictionaryWithEntries({{CIDetectorAccuracy, CIDetectorAccuracyLow}}));
}

// The capture graph is torn down when the view is destroyed.
KCameraPreviewView::~KCameraPreviewView() { deallocAVCapture(); }

void KCameraPreviewView::initOptionsStore() {
    optionsStore_ = KOptionsStore::store();
    // The store holds this view only weakly, so the store owned by optionsStore_ makes no cycle.
    optionsStore_->setDelegate(weakSelf<KCameraPreviewView>());
    optionsStore_->setSupportedOptionNames(NSArray::arrayWithObjects(
        {KCameraPreviewViewShouldDetectFacesOption, KCameraPreviewViewShouldUseFrontFacingCameraOption,
         KCameraPreviewViewFaceDetectionFaceViewOption, KCameraPreviewViewFaceDetectionLeftEyeViewOption,
         KCameraPreviewViewFaceDetectionRightEyeViewOption, KCameraPreviewViewFaceDetectionMouthViewOption,
         KCameraPreviewViewFaceDetectionLeftEyeSizeSideFaceWidthProportionOption,
         KCameraPreviewViewFaceDetectionRightEyeSizeSideFaceWidthProportionOption,
         KCameraPreviewViewFaceDetectionMouthSizeWidthFaceWidthProportionOption,
         KCameraPreviewViewFaceDetectionMouthSizeHeightFaceHeightProportionOption}));
    // Six options are typed as numbers: the two switches and the four proportions. The four
    // overlay-view options have no class entry.
    Class number = NSNumber::classObject();
    optionsStore_->setOptionClasses(NSDictionary::dictionaryWithEntries(
        {{KCameraPreviewViewShouldDetectFacesOption, number},
         {KCameraPreviewViewShouldUseFrontFacingCameraOption, number},
         {KCameraPreviewViewFaceDetectionLeftEyeSizeSideFaceWidthProportionOption, number},
         {KCameraPreviewViewFaceDetectionRightEyeSizeSideFaceWidthProportionOption, number},
         {KCameraPreviewViewFaceDetectionMouthSizeWidthFaceWidthProportionOption, number},
         {KCameraPreviewViewFaceDetectionMouthSizeHeightFaceHeightProportionOption, number}}));
    // Eyes default to squares 0.075 of the face width, so a 200-point-wide face gets 15-point
    // eyes. The mouth defaults to 0.25 × width by 0.075 × height, so a 200 by 240 face gets a 50
    // by 18 mouth.
    optionsStore_->setDefaultOptions(NSDictionary::dictionaryWithEntries(
        {{KCameraPreviewViewShouldDetectFacesOption, NSNumber::numberWithBool(false)},
         {KCameraPreviewViewShouldUseFrontFacingCameraOption, NSNumber::numberWithBool(false)},
         {KCameraPreviewViewFaceDetectionLeftEyeSizeSideFaceWidthProportionOption, NSNumber::numberWithFloat(0.075f)},
         {KCameraPreviewViewFaceDetectionRightEyeSizeSideFaceWidthProportionOption, NSNumber::numberWithFloat(0.075f)},
         {KCameraPreviewViewFaceDetectionMouthSizeWidthFaceWidthProportionOption, NSNumber::numberWithFloat(0.25f)},
         {KCameraPreviewViewFaceDetectionMouthSizeHeightFaceHeightProportionOption, NSNumber::numberWithFloat(0.075f)}}));
}

bool KCameraPreviewView::boolOption(const Ref<NSString>& option) {
    // A missing value or one that is not a number reads as false.
    auto number = as<NSNumber>(valueForOption(option));
    return number && number->boolValue();
}

CGFloat KCameraPreviewView::floatOption(const Ref<NSString>& option) {
    auto number = as<NSNumber>(valueForOption(option));
    // A missing value or one that is not a number reads as 0.
    return number ? number->floatValue() : 0;
}

void KCameraPreviewView::optionsStoreDidChangeOptionFromValueToValue(const Ref<KOptionsStore>&,
                                                                     const Ref<NSString>& option, const Id&,
                                                                     const Id& toValue) {
    auto number = as<NSNumber>(toValue);
    // A new value that is not a number counts as off.
    bool on = number && number->boolValue();
    if (option->isEqualToString(KCameraPreviewViewShouldDetectFacesOption)) {
        // The video-frame connection is enabled only while face detection is on.
        videoDataOutputVideoConnection_->setEnabled(on);
        if (videoDataOutputVideoConnection_->isVideoMirroringSupported()) {
            // Frames are mirrored as the front-camera option currently says, but only where the
            // connection supports mirroring.
            videoDataOutputVideoConnection_->setVideoMirrored(boolOption(KCameraPreviewViewShouldUseFrontFacingCameraOption));
        }
        if (!on) {
            auto view = self<KCameraPreviewView>();
            // Overlays are hidden on the main queue. The block keeps a strong reference, so the
            // view lives until the block has run.
            dispatch_async(dispatch_get_main_queue(), [view] { view->hideFaceDetectionViews(); });
        }
    } else if (option->isEqualToString(KCameraPreviewViewShouldUseFrontFacingCameraOption)) {
        // Only the two switch options act here. Every other option is just stored.
        switchCamera(on);
    }
}
