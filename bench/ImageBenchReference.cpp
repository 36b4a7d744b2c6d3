// OpenCV's side of the image benchmarks: the operations each command is compared with, on the same
// photograph (see ImageBench.cpp).

#include <opencv2/core.hpp>
#include <opencv2/imgproc.hpp>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

#include "ImageBenchPrivate.h"

using namespace image_bench;

namespace {
// The photograph's pixels as OpenCV's 8-bit four-channel picture (Cairo's words are B, G, R, X in memory).
const cv::Mat& photographMat() {
    // Built once on first use and shared by every OpenCV benchmark, so the conversion is never
    // timed.
    static cv::Mat mat = [] {
        cairo_surface_t* surface = photographSurface();
        // Cairo requires a flush before its pixel data is read directly, so that any pending
        // drawing is in memory.
        cairo_surface_flush(surface);
        // The view wraps the surface's memory without copying, using Cairo's stride, which may
        // exceed four bytes a pixel.
        cv::Mat view(kHeight, kWidth, CV_8UC4, cairo_image_surface_get_data(surface),
                     static_cast<size_t>(cairo_image_surface_get_stride(surface)));
        // The clone copies the pixels into a contiguous Mat that owns them, independent of the
        // surface.
        return view.clone();
    }();
    return mat;
}

// A remap whose map sends each pixel to where the effect takes it from.
void remapBenchmark(benchmark::State& state, const std::function<cv::Point2f(float x, float y)>& from) {
    const cv::Mat& source = photographMat();
    // The maps are filled before the timing loop, so only cv::remap is measured, as with a
    // precomputed map.
    cv::Mat mapX(kHeight, kWidth, CV_32FC1), mapY(kHeight, kWidth, CV_32FC1);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            cv::Point2f p = from(float(x), float(y));
            mapX.at<float>(y, x) = p.x;
            mapY.at<float>(y, x) = p.y;
        }
    }
    cv::Mat result;
    for (auto _ : state) {
        // BORDER_REPLICATE gives a point that lands outside the picture the nearest edge pixel.
        // The result's buffer is allocated on the first iteration and reused.
        cv::remap(source, result, mapX, mapY, cv::INTER_LINEAR, cv::BORDER_REPLICATE);
        benchmark::DoNotOptimize(result.data);
    }
}

// kHalf is 480, the radius of the largest circle that fits the 960-pixel height; the distortions
// leave everything beyond it unchanged.
constexpr float kCentreX = kWidth / 2.0f, kCentreY = kHeight / 2.0f, kHalf = kHeight / 2.0f;

}  // namespace

void image_bench::setUpOpenCV() { cv::setNumThreads(1); }

void BM_OpenCVWarpAffineQuarterTurn(benchmark::State& state) {
    const cv::Mat& source = photographMat();
    // Turned a quarter turn clockwise: (x, y) of the result shows (y, height - 1 - x) of the source.
    cv::Mat m = (cv::Mat_<double>(2, 3) << 0, 1, 0, -1, 0, kHeight - 1);
    cv::Mat result;
    for (auto _ : state) {
        cv::warpAffine(source, result, m, cv::Size(kHeight, kWidth), cv::INTER_LINEAR);
        benchmark::DoNotOptimize(result.data);
    }
}
void BM_OpenCVWarpAffineHalf(benchmark::State& state) {
    const cv::Mat& source = photographMat();
    // Without WARP_INVERSE_MAP, OpenCV inverts this matrix, so result pixel (100, 50) reads source
    // (200, 100).
    cv::Mat m = (cv::Mat_<double>(2, 3) << 0.5, 0, 0, 0, 0.5, 0);
    cv::Mat result;
    for (auto _ : state) {
        cv::warpAffine(source, result, m, cv::Size(kWidth / 2, kHeight / 2), cv::INTER_LINEAR);
        benchmark::DoNotOptimize(result.data);
    }
}
void BM_OpenCVGaussianBlur(benchmark::State& state) {
    const cv::Mat& source = photographMat();
    cv::Mat result;
    for (auto _ : state) {
        // A sigma of 0 makes OpenCV derive the sigma from the 9 x 9 kernel size.
        cv::GaussianBlur(source, result, cv::Size(9, 9), 0);
        benchmark::DoNotOptimize(result.data);
    }
}

void BM_OpenCVRemapSpin(benchmark::State& state) {
    remapBenchmark(state, [](float x, float y) {
        float dx = x - kCentreX, dy = y - kCentreY, r = std::hypot(dx, dy);
        if (r >= kHalf) return cv::Point2f(x, y);
        // The turn shrinks to 0 at the edge, so the picture stays continuous there. At the centre
        // it is 0.96π; at r = 240 it is 0.24π.
        float a = (kHalf - r) * 0.002f * std::numbers::pi_v<float>;
        return cv::Point2f(kCentreX + dx * std::cos(a) - dy * std::sin(a), kCentreY + dx * std::sin(a) + dy * std::cos(a));
    });
}
void BM_OpenCVRemapPinch(benchmark::State& state) {
    remapBenchmark(state, [](float x, float y) {
        float dx = x - kCentreX, dy = y - kCentreY, d = std::max(std::fabs(dx), std::fabs(dy));
        if (d >= kHalf) return cv::Point2f(x, y);
        // k runs from 0.2 at the centre to 1 at the edge. At d = 240, k = 0.6, so the pixel is
        // read from 1/0.6 of its offset.
        float k = 1 - 0.8f * (1 - d / kHalf);
        return cv::Point2f(kCentreX + dx / k, kCentreY + dy / k);
    });
}
void BM_OpenCVRemapBulge(benchmark::State& state) {
    remapBenchmark(state, [](float x, float y) {
        float dx = x - kCentreX, dy = y - kCentreY, r = std::hypot(dx, dy);
        if (r >= kHalf) return cv::Point2f(x, y);
        // k runs from 3 at the centre to 1 at the edge, so reads lie nearer the centre and
        // magnify. At r = 240, k = 2.
        float k = 1 + 2 * (1 - r / kHalf);
        return cv::Point2f(kCentreX + dx / k, kCentreY + dy / k);
    });
}
void BM_OpenCVRemapConcertina(benchmark::State& state) {
    remapBenchmark(state, [](float x, float y) {
        // The strips are 64 pixels wide, each shifted by a slope of 0.4 that alternates in sign.
        // The shift is zero at each strip's middle and matches its neighbour's at each boundary: x
        // = 64 gives 12.8 from either side.
        constexpr float strip = kWidth / 20.0f;
        int n = int(x / strip);
        float k = n % 2 == 0 ? 0.4f : -0.4f;
        return cv::Point2f(x, y + k * (x - strip * (float(n) + 0.5f)));
    });
}
