/*
 * Finds faces with OpenCV cascades. detectorOfType picks the search settings from the accuracy
 * option. On the first call, featuresInImage loads the cascades through the picture module,
 * holding the mutex; after a failure it never loads again. It then runs detectFaces on the stored
 * pixel buffer and the chosen orientation. ToStored maps each face's bounds and landmarks into the
 * stored image's bottom-left coordinates. Cascades owns the loaded handle and closes it when the
 * detector is destroyed.
 */
#include "Platform/CoreImage/CIDetector.h"

#include <algorithm>
#include <cmath>

#include "Platform/AVFoundation/AVCaptureFrameSource.h"
#include "Platform/CoreMedia/CVPixelBuffer.h"
#include "Platform/CoreImage/CIFaceFeature.h"
#include "Platform/CoreImage/CIImage.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/System/OpenCVModule.h"

const Ref<NSString> CIDetectorTypeFace = ns("CIDetectorTypeFace");
const Ref<NSString> CIDetectorAccuracy = ns("CIDetectorAccuracy");
const Ref<NSString> CIDetectorAccuracyLow = ns("CIDetectorAccuracyLow");
const Ref<NSString> CIDetectorAccuracyHigh = ns("CIDetectorAccuracyHigh");
const Ref<NSString> CIDetectorImageOrientation = ns("CIDetectorImageOrientation");

K_DEFINE_CLASS(CIDetector)

// The module's cascades, closed with the detector.
struct CIDetector::Cascades {
    const OpenCVModuleFunctions* module;
    void* handle;
    // A Cascades is made only after a load succeeds, so the handle closed here is never null.
    ~Cascades() { module->closeFaceCascades(handle); }
};

namespace {
// Where a point of the upright image lies in the stored one (w x h), for each EXIF orientation.
OpenCVPoint storedPoint(int orientation, OpenCVPoint p, int w, int h) {
    switch (orientation) {
        case 2: return {w - p.x, p.y};
        case 3: return {w - p.x, h - p.y};
        case 4: return {p.x, h - p.y};
        case 5: return {p.y, p.x};
        case 6: return {p.y, h - p.x};
        case 7: return {w - p.y, h - p.x};
        case 8: return {w - p.y, p.x};
        default: return p;
    }
}

// From the upright image's top-left coordinates to the stored image's bottom-left ones.
struct ToStored {
    int orientation, w, h;
    CGPoint point(OpenCVPoint p) const {
        OpenCVPoint s = storedPoint(orientation, p, w, h);
        // Flips y to a bottom-left origin, so the stored (20,460) with h=480 becomes (20,20).
        return CGPointMake(s.x, h - s.y);
    }
    CGRect rect(const OpenCVRect& r) const {
        CGPoint a = point({r.x, r.y});
        CGPoint b = point({r.x + r.width, r.y + r.height});
        // Flips and turns can swap the corners, so min and abs rebuild a rect with positive size.
        // Example, orientation 3 with w=640, h=480: the rect (100,50,40,30) gives corners (540,50)
        // and (500,80), so the result is (500,50,40,30).
        return CGRectMake(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y));
    }
};
}  // namespace

Ref<CIDetector> CIDetector::detectorOfType(const Ref<NSString>& type, const Id&, const Ref<NSDictionary>& options) {
    if (!type || !type->isEqualToString(CIDetectorTypeFace)) return nullptr;
    auto detector = make<CIDetector>();
    detector->settings_ =
        searchSettingsForAccuracy(options ? as<NSString>(options->objectForKey(CIDetectorAccuracy)) : nullptr);
    return detector;
}

CIDetector::~CIDetector() = default;

const char* CIDetector::cascadeFolder() { return "/usr/share/opencv4/haarcascades"; }

CIDetector::SearchSettings CIDetector::searchSettingsForAccuracy(const Ref<NSString>& accuracy) {
    // Only the High string chooses finer steps, more neighbours and smaller faces. Low and every
    // other value fall through to the coarser defaults.
    if (accuracy && accuracy->isEqualToString(CIDetectorAccuracyHigh)) return {1.05, 5, 0.05};
    return {1.2, 3, 0.1};
}

Ref<NSArray> CIDetector::featuresInImage(const Ref<CIImage>& image, const Ref<NSDictionary>& options) {
    auto features = NSMutableArray::array();
    // A nil image returns the empty array before the lock is taken.
    if (!image) return features;
    // The lock covers both the lazy load and the detection on the shared cascade handle, so calls
    // from different threads run one at a time.
    std::lock_guard lock(mutex_);
    if (!cascades_ && !cascadesFailed_) {
        const OpenCVModuleFunctions* module = AVCaptureFrameSource::pictureModule("CIDetector");
        std::string folder = cascadeFolder();
        void* handle = module ? module->loadFaceCascades(folder.c_str()) : nullptr;
        if (handle) {
            cascades_.reset(new Cascades{module, handle});
        } else {
            // Remembering the failure makes every later call return an empty array without trying
            // the load again.
            cascadesFailed_ = true;
            // The log line is written only when the module exists but the cascade folder did not
            // load.
            if (module) NSLog("CIDetector: the face cascades are missing from %s (package opencv-data)", folder.c_str());
        }
    }
    if (!cascades_) return features;

    int orientation = 1;
    if (auto number = options ? as<NSNumber>(options->objectForKey(CIDetectorImageOrientation)) : nullptr) {
        int value = number->intValue();
        // An out-of-range value leaves the orientation at 1.
        if (value >= 1 && value <= 8) orientation = value;
    }
    const auto& pixels = image->pixelBuffer();
    // The stored buffer's width and height are the w and h that ToStored uses for its flips.
    ToStored toStored{orientation, pixels->width(), pixels->height()};
    OpenCVFaceSearch search{settings_.scaleFactor, settings_.minNeighbors, settings_.smallestFaceShare};
    for (const OpenCVFace& face : cascades_->module->detectFaces(cascades_->handle, pixels->baseAddress(),
                                                                 pixels->width(), pixels->height(), orientation,
                                                                 search)) {
        auto feature = CIFaceFeature::featureWithBounds(toStored.rect(face.bounds));
        // A landmark is set only when the detector reported it, so its has-flag otherwise stays
        // false.
        if (face.hasLeftEye) feature->setLeftEyePosition(toStored.point(face.leftEye));
        if (face.hasRightEye) feature->setRightEyePosition(toStored.point(face.rightEye));
        if (face.hasMouth) feature->setMouthPosition(toStored.point(face.mouth));
        features->addObject(feature);
    }
    return features;
}
