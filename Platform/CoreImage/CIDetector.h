#pragma once
// The face detector: OpenCV's cascade classifiers from Debian's opencv-data (frontal face, then eyes in
// the face's upper half and a smile, for the mouth, in its lower third), run on the image turned
// upright by the EXIF orientation the caller gives. The features come back in the coordinates of the
// image as stored, origin at the bottom left. The cascades are loaded at the first detection.

#include <memory>
#include <mutex>
#include <string>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"

class CIImage;

extern const Ref<NSString> CIDetectorTypeFace;
extern const Ref<NSString> CIDetectorAccuracy;
extern const Ref<NSString> CIDetectorAccuracyLow;
extern const Ref<NSString> CIDetectorAccuracyHigh;
extern const Ref<NSString> CIDetectorImageOrientation;

class CIDetector : public NSObject {
    K_CLASS(CIDetector, NSObject)
    // Nil for a type other than faces. The context is not used.
    static Ref<CIDetector> detectorOfType(const Ref<NSString>& type, const Id& context, const Ref<NSDictionary>& options);
    ~CIDetector() override;

    // The folder of the cascade files.
    static const char* cascadeFolder();
    // How the cascades search: the scale step between sizes, the neighbours a detection needs, and the
    // smallest face as a share of the image's shorter side.
    struct SearchSettings {
        double scaleFactor;
        int minNeighbors;
        double smallestFaceShare;
    };
    static SearchSettings searchSettingsForAccuracy(const Ref<NSString>& accuracy);

    // The faces (CIFaceFeature) in the image, looked at in the EXIF orientation of the option
    // CIDetectorImageOrientation (1 to 8; 1 when absent or out of range). Empty, with a log line, when
    // the cascades cannot be loaded. Callable from any thread.
    Ref<NSArray> featuresInImage(const Ref<CIImage>& image, const Ref<NSDictionary>& options = nullptr);

    struct Cascades;

protected:
    CIDetector() = default;

private:
    SearchSettings settings_{};
    std::mutex mutex_;
    std::unique_ptr<Cascades> cascades_;
    bool cascadesFailed_ = false;
};
