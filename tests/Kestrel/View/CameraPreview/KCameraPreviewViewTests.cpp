// The camera preview on a file-backed camera that shows a synthetic face: the geometry that maps the
// video into the view, the orientations told to the detector and given to photographs, faces reported
// from the real detector, overlay placement, the camera switch and the failures at creation.

#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <future>
#include <numbers>

#include "Kestrel/View/CameraPreview/KCameraPreviewView.h"
#include "Platform/AVFoundation/AVCaptureConnection.h"
#include "Platform/AVFoundation/AVCaptureDevice.h"
#include "Platform/AVFoundation/AVCaptureDeviceInput.h"
#include "Platform/AVFoundation/AVCaptureSession.h"
#include "Platform/AVFoundation/AVCaptureStillImageOutput.h"
#include "Platform/AVFoundation/AVCaptureVideoPreviewLayer.h"
#include "Platform/CoreImage/CIFaceFeature.h"
#include "tests/support/FaceFixture.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/UITestCase.h"

namespace {
constexpr int kWidth = 640, kHeight = 480;

// Writes the picture of a face (turned by the angle) to a PNG file in the test's folder.
std::string writeFacePicture(const std::string& folder, double angle, double faceWidth = 260) {
    auto bytes = syntheticFacePicture(kWidth, kHeight, kWidth / 2.0, kHeight / 2.0, faceWidth, angle);
    cairo_surface_t* surface = cairo_image_surface_create_for_data(bytes.data(), CAIRO_FORMAT_ARGB32, kWidth, kHeight,
                                                                   kWidth * 4);
    std::string path = folder + "/camera-" + std::to_string(int(angle * 1000)) + ".png";
    cairo_surface_write_to_png(surface, path.c_str());
    cairo_surface_destroy(surface);
    return path;
}

class FaceRecorder : public KCameraPreviewViewDelegate {
public:
    void cameraPreviewViewDidDetectFaces(const Ref<KCameraPreviewView>&, const Ref<NSArray>& faces) override {
        calls.push_back(faces);
    }
    std::vector<Ref<NSArray>> calls;
};

CGRect rectOf(const Ref<NSArray>& faces, NSUInteger i, const char* key) {
    auto face = as<NSDictionary>(faces->objectAtIndex(i));
    auto value = face ? as<NSValue>(face->objectForKey(key)) : nullptr;
    return value ? value->CGRectValue() : CGRectNull;
}

void expectRect(CGRect actual, CGRect expected) {
    EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-3);
    EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-3);
    EXPECT_NEAR(actual.size.width, expected.size.width, 1e-3);
    EXPECT_NEAR(actual.size.height, expected.size.height, 1e-3);
}

class CameraPreviewTest : public UITestCase {
protected:
    Ref<KCameraPreviewView> makeView(double angle) {
        AVCaptureDevice::useFileAsCamera(writeFacePicture(environment.home().root(), angle));
        auto view = KCameraPreviewView::viewWithFrame(CGRectMake(0, 0, 320, 568));
        view->setDelegate(recorder);
        return view;
    }
    // One frame: captured, handed to the video queue, detected, and its result run on the main queue.
    void deliverFrame(const Ref<KCameraPreviewView>& view) {
        advance(1.0 / 30 + 1e-6);
        view->captureSession()->waitUntilCapturedFramesDelivered();
        NSRunLoop::mainRunLoop()->runUntilIdle();
    }
    std::shared_ptr<FaceRecorder> recorder = std::make_shared<FaceRecorder>();
};
}  // namespace

TEST(KVideoPreviewBoxForGravity, MapsVideoRectanglesIntoTheLayerForEachGravity) {
    TestEnvironment environment;
    auto mirrored = AVCaptureConnection::connectionWithInputOutput(nullptr, nullptr);
    mirrored->setVideoMirrored(true);
    const CGRect aperture = CGRectMake(0, 0, 640, 480), rect = CGRectMake(100, 50, 60, 30);
    struct Case {
        const char* name;
        Ref<NSString> gravity;
        CGSize layer;
        bool mirrored;
        CGRect expected;
    };
    const Case cases[] = {
        // Narrower than the video: full width, centred vertically.
        {"aspect, tall layer", AVLayerVideoGravityResizeAspect, {320, 568}, false, {{100.0 / 3, 137.0 + 1.0 / 3}, {20, 40}}},
        {"aspect, tall layer, mirrored", AVLayerVideoGravityResizeAspect, {320, 568}, true,
         {{266.0 + 2.0 / 3, 137.0 + 1.0 / 3}, {20, 40}}},
        // Wider: full height, centred horizontally.
        {"aspect, wide layer", AVLayerVideoGravityResizeAspect, {600, 300}, false, {{210.9375, 46.875}, {14.0625, 28.125}}},
        {"aspect, wide layer, mirrored", AVLayerVideoGravityResizeAspect, {600, 300}, true,
         {{375, 46.875}, {14.0625, 28.125}}},
        // Filling: the box overflows the layer on both sides, so its origin is negative.
        {"aspect fill", AVLayerVideoGravityResizeAspectFill, {320, 568}, false, {{-8.625, 88.75}, {26.625, 53.25}}},
        {"resize", AVLayerVideoGravityResize, {320, 568}, false, {{100.0 / 3, 88.75}, {20, 53.25}}},
        {"unknown gravity", ns("other"), {320, 568}, false, {{160, 284}, {0, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto layer = AVCaptureVideoPreviewLayer::layerWithSession(nullptr);
        layer->setFrame(CGRectMake(0, 0, c.layer.width, c.layer.height));
        layer->setVideoGravity(c.gravity);
        expectRect(KVideoPreviewBoxForGravity(rect, aperture, layer, c.mirrored ? mirrored : nullptr), c.expected);
    }
}

TEST(KCameraPreviewView, OrientationTables) {
    struct Case {
        UIDeviceOrientation device;
        int backExif, frontExif;
        UIImageOrientation plain, mirrored;
        double overlayRotation;  // NAN: the overlay keeps its transform
    };
    const Case cases[] = {
        {UIDeviceOrientationPortrait, 6, 6, UIImageOrientationRight, UIImageOrientationLeftMirrored, 0},
        {UIDeviceOrientationPortraitUpsideDown, 8, 8, UIImageOrientationLeft, UIImageOrientationRightMirrored,
         std::numbers::pi},
        {UIDeviceOrientationLandscapeLeft, 1, 3, UIImageOrientationUp, UIImageOrientationDownMirrored, std::numbers::pi / 2},
        {UIDeviceOrientationLandscapeRight, 3, 1, UIImageOrientationDown, UIImageOrientationUpMirrored,
         -std::numbers::pi / 2},
        {UIDeviceOrientationFaceUp, 6, 6, UIImageOrientationRight, UIImageOrientationLeftMirrored, NAN},
        {UIDeviceOrientationUnknown, 6, 6, UIImageOrientationRight, UIImageOrientationLeftMirrored, NAN},
    };
    const CGAffineTransform current = CGAffineTransformMakeScale(2, 2);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.device));
        EXPECT_EQ(KCameraPreviewView::faceDetectorImageOrientation(c.device, false), c.backExif);
        EXPECT_EQ(KCameraPreviewView::faceDetectorImageOrientation(c.device, true), c.frontExif);
        EXPECT_EQ(KCameraPreviewView::snapshotImageOrientation(c.device, false), c.plain);
        EXPECT_EQ(KCameraPreviewView::snapshotImageOrientation(c.device, true), c.mirrored);
        CGAffineTransform t = KFaceViewTransformForOrientation(c.device, current);
        if (std::isnan(c.overlayRotation)) {
            EXPECT_TRUE(CGAffineTransformEqualToTransform(t, current));
        } else {
            EXPECT_TRUE(CGAffineTransformEqualToTransform(t, CGAffineTransformMakeRotation(c.overlayRotation)));
        }
    }
}

TEST_F(CameraPreviewTest, ReportsTheFaceOfAStillSourceSeenInTheDeviceOrientation) {
    // The face lies turned a quarter turn counter-clockwise in the frames, as a portrait face does in a
    // back camera's landscape frames: found in portrait only.
    auto view = makeView(-std::numbers::pi / 2);
    view->setValueForOption(ns(true), KCameraPreviewViewShouldDetectFacesOption);
    view->startPreview();
    deliverFrame(view);
    ASSERT_EQ(recorder->calls.size(), 1u);
    ASSERT_EQ(recorder->calls[0]->count(), 1u);
    CGRect face = rectOf(recorder->calls[0], 0, "frame");
    // The face is in the middle of the frame, so in the middle of the preview; it is drawn 260 frame
    // pixels wide (two thirds of a point each), and the detector's box takes in some hair.
    EXPECT_NEAR(CGRectGetMidX(face), 160, 12);
    EXPECT_NEAR(CGRectGetMidY(face), 284, 12);
    EXPECT_GT(face.size.width, 260 * 2.0 / 3 * 0.8);
    EXPECT_LT(face.size.width, 260 * 2.0 / 3 * 1.5);
    auto entry = as<NSDictionary>(recorder->calls[0]->objectAtIndex(0));
    EXPECT_TRUE(entry->objectForKey("leftEyeRect") && entry->objectForKey("rightEyeRect"));

    // Held in landscape the detector looks at the frames upright: no face, an empty report.
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationLandscapeLeft);
    deliverFrame(view);
    ASSERT_EQ(recorder->calls.size(), 2u);
    EXPECT_EQ(recorder->calls[1]->count(), 0u);

    // With detection off nothing is reported, though frames still flow.
    view->setValueForOption(ns(false), KCameraPreviewViewShouldDetectFacesOption);
    deliverFrame(view);
    EXPECT_EQ(recorder->calls.size(), 2u);
    view->stopPreview();
    EXPECT_FALSE(view->captureSession()->isRunning());
}

TEST_F(CameraPreviewTest, PlacesOverlayViewsPerFace) {
    auto view = makeView(0);
    view->setValueForOption(ns(true), KCameraPreviewViewShouldDetectFacesOption);
    view->capturePreviewLayer()->setFrame(CGRectMake(0, 0, 320, 568));
    auto faceView = UIView::viewWithFrame(CGRectZero);
    auto eyeView = UIView::viewWithFrame(CGRectZero);
    auto mouthView = UIView::viewWithFrame(CGRectZero);
    auto featureAt = [](CGRect bounds, CGPoint offset) {
        auto f = CIFaceFeature::featureWithBounds(CGRectOffset(bounds, offset.x, offset.y));
        f->setLeftEyePosition(CGPointMake(bounds.origin.x + offset.x + 20, bounds.origin.y + offset.y + 60));
        f->setMouthPosition(CGPointMake(bounds.origin.x + offset.x + 60, bounds.origin.y + offset.y + 40));
        return f;
    };
    auto features = NSArray::arrayWithObjects({featureAt(CGRectMake(0, 0, 120, 120), {0, 0}),
                                               featureAt(CGRectMake(0, 0, 120, 120), {300, 300})});
    const CGRect clap = CGRectMake(0, 0, 640, 480);
    const CGFloat k = 2.0 / 3;  // video pixels to points, for this preview

    // One face view for every face ends over the last face; an eye array of one view serves the first
    // face only, while the single mouth view follows every face.
    view->setValueForOption(faceView, KCameraPreviewViewFaceDetectionFaceViewOption);
    view->setValueForOption(nsarray({eyeView}), KCameraPreviewViewFaceDetectionLeftEyeViewOption);
    view->setValueForOption(mouthView, KCameraPreviewViewFaceDetectionMouthViewOption);
    view->showFaceDetectionViewsForFeaturesForVideoBoxOrientation(features, clap, UIDeviceOrientationPortrait);
    ASSERT_EQ(recorder->calls.size(), 1u);
    ASSERT_EQ(recorder->calls[0]->count(), 2u);
    // Faces: x and y exchanged, scaled by two thirds, the 640-pixel side down the 568-point view, centred.
    const CGFloat top = (568 - 640 * k) / 2;
    expectRect(rectOf(recorder->calls[0], 0, "frame"), CGRectMake(0, top, 80, 80));
    expectRect(rectOf(recorder->calls[0], 1, "frame"), CGRectMake(200, top + 200, 80, 80));
    // The eye's side is a share of the face's width in points, laid out in video pixels: scaled twice.
    const CGFloat side = 80 * 0.075f;
    expectRect(rectOf(recorder->calls[0], 0, "leftEyeRect"),
               CGRectMake((60 - side / 2) * k, top + (20 - side / 2) * k, side * k, side * k));
    // In portrait the mouth's width comes from the face's height share and its height from the width share.
    const CGFloat mw = 80 * 0.075f, mh = 80 * 0.25f;
    expectRect(rectOf(recorder->calls[0], 0, "mouthRect"),
               CGRectMake((40 - mh / 2) * k, top + (60 - mw / 2) * k, mh * k, mw * k));

    expectRect(faceView->frame(), CGRectMake(200, top + 200, 80, 80));
    EXPECT_FALSE(faceView->isHidden());
    EXPECT_EQ(faceView->superview(), view);
    expectRect(eyeView->frame(), CGRectMake((60 - side / 2) * k, top + (20 - side / 2) * k, side * k, side * k));
    EXPECT_NEAR(CGRectGetMidX(mouthView->frame()), 200 + 40 * k, 1e-3);

    // An array of one face view: the second face gets no face view and so no eye or mouth view either.
    auto secondMouth = UIView::viewWithFrame(CGRectZero);
    view->setValueForOption(nsarray({faceView}), KCameraPreviewViewFaceDetectionFaceViewOption);
    view->setValueForOption(nsarray({mouthView, secondMouth}), KCameraPreviewViewFaceDetectionMouthViewOption);
    view->showFaceDetectionViewsForFeaturesForVideoBoxOrientation(features, clap, UIDeviceOrientationPortrait);
    expectRect(faceView->frame(), CGRectMake(0, top, 80, 80));
    EXPECT_TRUE(secondMouth->isHidden() || !secondMouth->superview());

    // No face: an empty report, every overlay hidden.
    view->showFaceDetectionViewsForFeaturesForVideoBoxOrientation(NSArray::array(), clap, UIDeviceOrientationPortrait);
    EXPECT_EQ(recorder->calls.back()->count(), 0u);
    EXPECT_TRUE(faceView->isHidden());
    EXPECT_TRUE(eyeView->isHidden());
    EXPECT_TRUE(mouthView->isHidden());
}

TEST_F(CameraPreviewTest, SnapshotsTakeTheDeviceOrientationAndTheFrameMirroring) {
    auto view = makeView(0);
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationLandscapeLeft);
    view->startPreview();
    Ref<UIImage> photo;
    bool called = false;
    auto snapshot = [&] {
        called = false;
        view->snapshotWithCompletionHandler([&](const Ref<UIImage>& image) {
            photo = image;
            called = true;
        });
        view->captureSession()->waitUntilCapturedFramesDelivered();
    };
    snapshot();
    ASSERT_TRUE(called);
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->imageOrientation(), UIImageOrientationUp);
    EXPECT_EQ(photo->size().width, kWidth);

    // The front camera mirrors the frames: the photograph is marked mirrored. The still connection takes
    // the device orientation's number (landscape left, 3, is the video's landscape right); face up has
    // no video orientation and leaves it as it was.
    view->setValueForOption(ns(true), KCameraPreviewViewShouldUseFrontFacingCameraOption);
    snapshot();
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->imageOrientation(), UIImageOrientationDownMirrored);
    auto still = view->stillImageOutput()->connectionWithMediaType(AVMediaTypeVideo);
    EXPECT_EQ(still->videoOrientation(), AVCaptureVideoOrientationLandscapeRight);
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationFaceUp);
    snapshot();
    EXPECT_EQ(still->videoOrientation(), AVCaptureVideoOrientationLandscapeRight);

    // A stopped session gives no photograph: the handler hears nil.
    view->stopPreview();
    snapshot();
    EXPECT_TRUE(called);
    EXPECT_FALSE(photo);
}

TEST_F(CameraPreviewTest, ASnapshotKeepsTheStateOfItsRequestWhileTheCameraChanges) {
    auto view = makeView(0);
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationLandscapeLeft);
    view->startPreview();
    // The capture thread is held while the photograph is asked for; meanwhile the main thread turns the
    // device and switches to the (mirrored) front camera. The photograph is the one asked for: taken
    // in landscape left from unmirrored frames.
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    view->captureSession()->performOnCaptureQueue([released] { released.wait(); });
    Ref<UIImage> photo;
    view->snapshotWithCompletionHandler([&](const Ref<UIImage>& image) { photo = image; });
    UIDevice::currentDevice()->setOrientation(UIDeviceOrientationPortraitUpsideDown);
    view->setValueForOption(ns(true), KCameraPreviewViewShouldUseFrontFacingCameraOption);
    release.set_value();
    view->captureSession()->waitUntilCapturedFramesDelivered();
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->imageOrientation(), UIImageOrientationUp);
}

TEST_F(CameraPreviewTest, SwitchesCamerasOnlyWhenThePositionChanges) {
    auto view = makeView(0);
    auto session = view->captureSession();
    auto backInput = session->inputs()->objectAtIndex(0);
    auto oldConnection = view->videoDataOutputVideoConnection();
    view->setValueForOption(ns(false), KCameraPreviewViewShouldUseFrontFacingCameraOption);
    EXPECT_EQ(session->inputs()->objectAtIndex(0), backInput);

    view->setValueForOption(ns(true), KCameraPreviewViewShouldUseFrontFacingCameraOption);
    EXPECT_EQ(view->captureDevice()->position(), AVCaptureDevicePositionFront);
    ASSERT_EQ(session->inputs()->count(), 1u);
    EXPECT_NE(session->inputs()->objectAtIndex(0), backInput);
    // The connection is the new camera's, mirrored; the old one is left alone.
    auto connection = view->videoDataOutputVideoConnection();
    EXPECT_NE(connection, oldConnection);
    EXPECT_EQ(connection, view->videoDataOutput()->connectionWithMediaType(AVMediaTypeVideo));
    EXPECT_TRUE(connection->isVideoMirrored());
    EXPECT_FALSE(oldConnection->isVideoMirrored());
}

TEST_F(CameraPreviewTest, FollowsTheViewSizeAndFailsWithoutACamera) {
    auto view = makeView(0);
    view->setFrame(CGRectMake(0, 0, 200, 300));
    view->layoutIfNeeded();
    EXPECT_TRUE(CGRectEqualToRect(view->capturePreviewLayer()->frame(), CGRectMake(0, 0, 200, 300)));

    AVCaptureDevice::useNoCamera();
    try {
        KCameraPreviewView::viewWithFrame(CGRectMake(0, 0, 320, 568));
        FAIL() << "made without a camera";
    } catch (const NSException& e) {
        EXPECT_EQ(e.reason()->utf8(), "Could not access back camera");
    }
    AVCaptureDevice::useFileAsCamera(environment.home().root() + "/missing.png");
    EXPECT_THROW(KCameraPreviewView::viewWithFrame(CGRectMake(0, 0, 320, 568)), NSException);
}
