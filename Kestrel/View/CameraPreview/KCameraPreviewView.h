#pragma once
// A view that shows the camera's live picture, takes still photographs, and, when asked to, finds faces
// in the picture: it reports each face with its eyes and mouth to a delegate in its own coordinates and
// can lay overlay views over them. It owns the whole capture graph (session, camera input, still and
// video-frame outputs, preview layer) and a face detector; its settings are options.

#include <atomic>
#include <functional>

#include "Kestrel/Misc/KOptionsStore.h"
#include "Platform/AVFoundation/AVCaptureVideoDataOutput.h"
#include "Platform/AVFoundation/AVMediaFormat.h"
#include "Platform/UIKit/UIDevice.h"
#include "Platform/UIKit/UIImage.h"
#include "Platform/UIKit/UIView.h"

class AVCaptureConnection;
class AVCaptureDevice;
class AVCaptureDeviceInput;
class AVCaptureSession;
class AVCaptureStillImageOutput;
class AVCaptureVideoPreviewLayer;
class CIDetector;
class KCameraPreviewView;

extern const Ref<NSString> KCameraPreviewViewShouldDetectFacesOption;
extern const Ref<NSString> KCameraPreviewViewShouldUseFrontFacingCameraOption;
extern const Ref<NSString> KCameraPreviewViewFaceDetectionFaceViewOption;
extern const Ref<NSString> KCameraPreviewViewFaceDetectionLeftEyeViewOption;
extern const Ref<NSString> KCameraPreviewViewFaceDetectionRightEyeViewOption;
extern const Ref<NSString> KCameraPreviewViewFaceDetectionMouthViewOption;
extern const Ref<NSString> KCameraPreviewViewFaceDetectionLeftEyeSizeSideFaceWidthProportionOption;
extern const Ref<NSString> KCameraPreviewViewFaceDetectionRightEyeSizeSideFaceWidthProportionOption;
extern const Ref<NSString> KCameraPreviewViewFaceDetectionMouthSizeWidthFaceWidthProportionOption;
extern const Ref<NSString> KCameraPreviewViewFaceDetectionMouthSizeHeightFaceHeightProportionOption;

class KCameraPreviewViewDelegate {
public:
    virtual ~KCameraPreviewViewDelegate() = default;
    // Each face is a dictionary of NSValue rectangles in the view's coordinates: "frame" and, when found,
    // "leftEyeRect", "rightEyeRect" and "mouthRect".
    virtual void cameraPreviewViewDidDetectFaces(const Ref<KCameraPreviewView>& view, const Ref<NSArray>& faces) = 0;
};

// The first camera at the position (back 1, front 2), or nil.
Ref<AVCaptureDevice> KCaptureDeviceWithPosition(AVCaptureDevicePosition position);
// A rectangle of the video (x and y exchanged: the camera's landscape frames fill a portrait preview)
// in the preview layer's coordinates, for the layer's video gravity and the connection's mirroring.
CGRect KVideoPreviewBoxForGravity(CGRect rect, CGRect cleanAperture, const Ref<AVCaptureVideoPreviewLayer>& layer,
                                  const Ref<AVCaptureConnection>& connection);
// An overlay view's transform for the device orientation; other orientations keep the current one.
CGAffineTransform KFaceViewTransformForOrientation(UIDeviceOrientation orientation, CGAffineTransform current);

class KCameraPreviewView : public UIView,
                           public AVCaptureVideoDataOutputSampleBufferDelegate,
                           public KOptionsOwner,
                           public KOptionsStoreDelegate {
    K_CLASS(KCameraPreviewView, UIView)
    static Ref<KCameraPreviewView> viewWithFrame(CGRect frame);
    // Builds the graph on the back camera, the session stopped. Fails the library's assertion when the
    // camera cannot be used.
    void initWithFrame(CGRect frame) override;
    ~KCameraPreviewView() override;

    void initAVCapture();
    void deallocAVCapture();
    void initOptionsStore();

    void captureOutputDidOutputSampleBufferFromConnection(const Ref<AVCaptureOutput>& output,
                                                          const Ref<CMSampleBuffer>& sampleBuffer,
                                                          const Ref<AVCaptureConnection>& connection) override;
    void startPreview();
    void stopPreview();
    // The handler gets the photograph, turned as the device is held and marked mirrored as the video
    // frames are when the request is made; nil when the capture failed. It runs on the capture thread.
    void snapshotWithCompletionHandler(std::function<void(const Ref<UIImage>& image)> completionHandler);
    void layoutSubviews() override;

    void showFaceDetectionViewsForFeaturesForVideoBoxOrientation(const Ref<NSArray>& features, CGRect clap,
                                                                 UIDeviceOrientation orientation);
    void hideFaceDetectionViews();

    void optionsStoreDidChangeOptionFromValueToValue(const Ref<KOptionsStore>& store, const Ref<NSString>& option,
                                                     const Id& fromValue, const Id& toValue) override;

    // The EXIF orientation the detector is told, and the photograph's orientation.
    static int faceDetectorImageOrientation(UIDeviceOrientation orientation, bool frontCamera);
    static UIImageOrientation snapshotImageOrientation(UIDeviceOrientation orientation, bool mirrored);

    const Ref<KOptionsStore>& optionsStore() const override { return optionsStore_; }
    const Ref<UIView>& previewView() const { return previewView_; }
    const Ref<AVCaptureSession>& captureSession() const { return captureSession_; }
    const Ref<AVCaptureDevice>& captureDevice() const { return captureDevice_; }
    const Ref<AVCaptureVideoDataOutput>& videoDataOutput() const { return videoDataOutput_; }
    const Ref<AVCaptureStillImageOutput>& stillImageOutput() const { return stillImageOutput_; }
    const dispatch_queue_t& videoDataOutputQueue() const { return videoDataOutputQueue_; }
    const Ref<AVCaptureConnection>& videoDataOutputVideoConnection() const { return videoDataOutputVideoConnection_; }
    const Ref<AVCaptureVideoPreviewLayer>& capturePreviewLayer() const { return capturePreviewLayer_; }
    Ref<KCameraPreviewViewDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(const Weak<KCameraPreviewViewDelegate>& delegate) { delegate_ = delegate; }

protected:
    KCameraPreviewView() = default;

private:
    bool boolOption(const Ref<NSString>& option);
    CGFloat floatOption(const Ref<NSString>& option);
    void switchCamera(bool front);

    Ref<UIView> previewView_;
    Ref<AVCaptureSession> captureSession_;
    Ref<AVCaptureDevice> captureDevice_;
    Ref<AVCaptureDeviceInput> captureDeviceInput_;
    Ref<AVCaptureStillImageOutput> stillImageOutput_;
    Ref<AVCaptureVideoDataOutput> videoDataOutput_;
    dispatch_queue_t videoDataOutputQueue_;
    Ref<AVCaptureConnection> videoDataOutputVideoConnection_;
    Ref<AVCaptureVideoPreviewLayer> capturePreviewLayer_;
    Ref<CIDetector> faceDetector_;
    Ref<KOptionsStore> optionsStore_;
    Weak<KCameraPreviewViewDelegate> delegate_;
    // The front-camera option as the video-frame queue reads it.
    std::atomic<bool> usesFrontCamera_{false};
};
