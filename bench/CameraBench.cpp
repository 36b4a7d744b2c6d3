// Face detection on one 640 x 480 camera frame (a synthetic face, upright), through the platform's
// detector (low accuracy, as the camera preview asks for it) beside the same cascades called directly
// with OpenCV in the same program: grey conversion and equalisation, faces, then eyes in each face's
// upper half and a smile in its lower third, with the detector's own search settings. Goal: at most
// 1.1 times OpenCV's time. Both run on one thread.

#include <benchmark/benchmark.h>
#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>
#include <opencv2/objdetect.hpp>

#include <cstdio>
#include <string>

#include "Platform/CoreMedia/CVPixelBuffer.h"
#include "Platform/CoreImage/CIDetector.h"
#include "Platform/CoreImage/CIImage.h"
#include "Platform/Foundation/NSNumber.h"
#include "support/BenchmarkPlatform.h"
#include "support/RatioReporter.h"
#include "tests/support/FaceFixture.h"

namespace {
constexpr int kWidth = 640, kHeight = 480;

const Ref<CVPixelBuffer>& frame() {
    static Ref<CVPixelBuffer> pixels = CVPixelBuffer::pixelBufferWithBGRA(
        kWidth, kHeight, syntheticFacePicture(kWidth, kHeight, kWidth / 2.0, kHeight / 2.0, 260, 0));
    return pixels;
}

void BM_CIDetectorFaces(benchmark::State& state) {
    auto detector = CIDetector::detectorOfType(
        CIDetectorTypeFace, nullptr, NSDictionary::dictionaryWithEntries({{CIDetectorAccuracy, CIDetectorAccuracyLow}}));
    auto options = NSDictionary::dictionaryWithEntries({{CIDetectorImageOrientation, NSNumber::numberWithInt(1)}});
    size_t found = 0;
    for (auto _ : state) {
        auto image = CIImage::imageWithCVPixelBuffer(frame(), nullptr);
        found = detector->featuresInImage(image, options)->count();
        benchmark::DoNotOptimize(found);
    }
    if (found != 1) state.SkipWithError("the detector did not find the face");
}
BENCHMARK(BM_CIDetectorFaces)->Unit(benchmark::kMillisecond);

void BM_OpenCVCascades(benchmark::State& state) {
    const std::string folder = CIDetector::cascadeFolder();
    cv::CascadeClassifier face(folder + "/haarcascade_frontalface_default.xml");
    cv::CascadeClassifier eye(folder + "/haarcascade_eye.xml");
    cv::CascadeClassifier smile(folder + "/haarcascade_smile.xml");
    const CIDetector::SearchSettings settings = CIDetector::searchSettingsForAccuracy(CIDetectorAccuracyLow);
    cv::Mat bgra(kHeight, kWidth, CV_8UC4, const_cast<uint8_t*>(frame()->baseAddress()));
    size_t found = 0;
    for (auto _ : state) {
        cv::Mat gray;
        cv::cvtColor(bgra, gray, cv::COLOR_BGRA2GRAY);
        cv::equalizeHist(gray, gray);
        const int smallest = std::max(12, int(std::min(gray.cols, gray.rows) * settings.smallestFaceShare));
        std::vector<cv::Rect> faces;
        face.detectMultiScale(gray, faces, settings.scaleFactor, settings.minNeighbors, 0, cv::Size(smallest, smallest));
        for (const cv::Rect& f : faces) {
            cv::Rect upper(f.x, f.y, f.width, f.height / 2);
            std::vector<cv::Rect> eyes;
            eye.detectMultiScale(gray(upper), eyes, 1.1, 3, 0, cv::Size(f.width / 8, f.width / 8));
            cv::Rect lower(f.x, f.y + f.height * 2 / 3, f.width, f.height - f.height * 2 / 3);
            std::vector<cv::Rect> smiles;
            smile.detectMultiScale(gray(lower), smiles, 1.1, 8, 0, cv::Size(f.width / 5, f.height / 10));
            benchmark::DoNotOptimize(eyes.size() + smiles.size());
        }
        found = faces.size();
    }
    if (found != 1) state.SkipWithError("the cascades did not find the face");
}
BENCHMARK(BM_OpenCVCascades)->Unit(benchmark::kMillisecond);
}  // namespace

int main(int argc, char** argv) {
    setUpPlatformForBenchmarks();
    cv::setNumThreads(1);
    initializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nGoal: face detection per 640 x 480 frame at most 1.1x OpenCV's detector called directly.\n");
    reporter.printRatios({RatioGoal{"BM_CIDetectorFaces", "BM_OpenCVCascades", 1.1}});
    benchmark::Shutdown();
    return 0;
}
