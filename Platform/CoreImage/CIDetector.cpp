#include "Platform/CoreImage/CIDetector.h"

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <algorithm>

#include "Platform/CoreMedia/CVPixelBuffer.h"
#include "Platform/CoreImage/CIFaceFeature.h"
#include "Platform/CoreImage/CIImage.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"

const Ref<NSString> CIDetectorTypeFace = ns("CIDetectorTypeFace");
const Ref<NSString> CIDetectorAccuracy = ns("CIDetectorAccuracy");
const Ref<NSString> CIDetectorAccuracyLow = ns("CIDetectorAccuracyLow");
const Ref<NSString> CIDetectorAccuracyHigh = ns("CIDetectorAccuracyHigh");
const Ref<NSString> CIDetectorImageOrientation = ns("CIDetectorImageOrientation");

K_DEFINE_CLASS(CIDetector)

struct CIDetector::Cascades {
    cv::CascadeClassifier face, eye, smile;
};

namespace {
// Where a point of the upright image lies in the stored one (w x h), for each EXIF orientation.
cv::Point2d storedPoint(int orientation, cv::Point2d p, int w, int h) {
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

// The upright image.
cv::Mat upright(const cv::Mat& stored, int orientation) {
    cv::Mat out;
    switch (orientation) {
        case 2: cv::flip(stored, out, 1); break;
        case 3: cv::rotate(stored, out, cv::ROTATE_180); break;
        case 4: cv::flip(stored, out, 0); break;
        case 5: cv::transpose(stored, out); break;
        case 6: cv::rotate(stored, out, cv::ROTATE_90_CLOCKWISE); break;
        case 7: cv::transpose(stored, out), cv::rotate(out, out, cv::ROTATE_180); break;
        case 8: cv::rotate(stored, out, cv::ROTATE_90_COUNTERCLOCKWISE); break;
        default: out = stored; break;
    }
    return out;
}

// From the upright image's top-left coordinates to the stored image's bottom-left ones.
struct ToStored {
    int orientation, w, h;
    CGPoint point(cv::Point2d p) const {
        cv::Point2d s = storedPoint(orientation, p, w, h);
        return CGPointMake(s.x, h - s.y);
    }
    CGRect rect(const cv::Rect& r) const {
        CGPoint a = point({double(r.x), double(r.y)});
        CGPoint b = point({double(r.x + r.width), double(r.y + r.height)});
        return CGRectMake(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(a.x - b.x), std::abs(a.y - b.y));
    }
};

cv::Point2d centre(const cv::Rect& r, cv::Point offset) {
    return {offset.x + r.x + r.width / 2.0, offset.y + r.y + r.height / 2.0};
}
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
    if (accuracy && accuracy->isEqualToString(CIDetectorAccuracyHigh)) return {1.05, 5, 0.05};
    return {1.2, 3, 0.1};
}

Ref<NSArray> CIDetector::featuresInImage(const Ref<CIImage>& image, const Ref<NSDictionary>& options) {
    auto features = NSMutableArray::array();
    if (!image) return features;
    std::lock_guard lock(mutex_);
    if (!cascades_ && !cascadesFailed_) {
        auto cascades = std::make_unique<Cascades>();
        std::string folder = cascadeFolder();
        if (cascades->face.load(folder + "/haarcascade_frontalface_default.xml") &&
            cascades->eye.load(folder + "/haarcascade_eye.xml") &&
            cascades->smile.load(folder + "/haarcascade_smile.xml")) {
            cascades_ = std::move(cascades);
        } else {
            cascadesFailed_ = true;
            NSLog("CIDetector: the face cascades are missing from %s (package opencv-data)", folder.c_str());
        }
    }
    if (!cascades_) return features;

    int orientation = 1;
    if (auto number = options ? as<NSNumber>(options->objectForKey(CIDetectorImageOrientation)) : nullptr) {
        int value = number->intValue();
        if (value >= 1 && value <= 8) orientation = value;
    }
    const auto& pixels = image->pixelBuffer();
    cv::Mat bgra(pixels->height(), pixels->width(), CV_8UC4, const_cast<uint8_t*>(pixels->baseAddress()));
    cv::Mat gray;
    cv::cvtColor(bgra, gray, cv::COLOR_BGRA2GRAY);
    cv::equalizeHist(gray, gray);
    cv::Mat up = upright(gray, orientation);
    ToStored toStored{orientation, pixels->width(), pixels->height()};

    const int smallest = std::max(12, int(std::min(up.cols, up.rows) * settings_.smallestFaceShare));
    std::vector<cv::Rect> faces;
    cascades_->face.detectMultiScale(up, faces, settings_.scaleFactor, settings_.minNeighbors, 0,
                                     cv::Size(smallest, smallest));
    for (const cv::Rect& face : faces) {
        auto feature = CIFaceFeature::featureWithBounds(toStored.rect(face));
        // Eyes in the upper half: the two largest, the left one being on the picture's left.
        cv::Rect upper(face.x, face.y, face.width, face.height / 2);
        std::vector<cv::Rect> eyes;
        cascades_->eye.detectMultiScale(up(upper), eyes, 1.1, 3, 0, cv::Size(face.width / 8, face.width / 8));
        std::sort(eyes.begin(), eyes.end(), [](const cv::Rect& a, const cv::Rect& b) { return a.area() > b.area(); });
        if (eyes.size() > 2) eyes.resize(2);
        for (const cv::Rect& eye : eyes) {
            cv::Point2d c = centre(eye, upper.tl());
            bool left = eyes.size() == 2 ? c.x <= centre(eyes[0], upper.tl()).x && c.x <= centre(eyes[1], upper.tl()).x
                                         : c.x < face.x + face.width / 2.0;
            if (left) {
                feature->setLeftEyePosition(toStored.point(c));
            } else {
                feature->setRightEyePosition(toStored.point(c));
            }
        }
        // The mouth: the largest smile in the lower third.
        cv::Rect lower(face.x, face.y + face.height * 2 / 3, face.width, face.height - face.height * 2 / 3);
        std::vector<cv::Rect> smiles;
        cascades_->smile.detectMultiScale(up(lower), smiles, 1.1, 8, 0, cv::Size(face.width / 5, face.height / 10));
        if (!smiles.empty()) {
            auto largest = *std::max_element(smiles.begin(), smiles.end(),
                                             [](const cv::Rect& a, const cv::Rect& b) { return a.area() < b.area(); });
            feature->setMouthPosition(toStored.point(centre(largest, lower.tl())));
        }
        features->addObject(feature);
    }
    return features;
}
