// What the image benchmarks share between the commands' side (ImageBench.cpp), OpenCV's side
// (ImageBenchReference.cpp) and Cairo's side of the distortions (ImageBenchCairo.cpp): the photograph's
// size and pixels, and the references' benchmarks, which ImageBench.cpp registers beside the commands
// they are compared with.
#pragma once

#include <benchmark/benchmark.h>
#include <cairo.h>

#include "Platform/UIKit/UIKitFwd.h"

namespace image_bench {
constexpr int kWidth = 1280, kHeight = 960;

// The decoded photograph, made on first use, and its surface (Cairo's RGB24).
Ref<UIImage> photograph();
cairo_surface_t* photographSurface();

// OpenCV on one thread, as the commands run.
void setUpOpenCV();

// Prints how far the pictures of the distortions drawn by Cairo lie from the commands' own.
void printPictureDifferences();
}  // namespace image_bench

void BM_OpenCVWarpAffineQuarterTurn(benchmark::State& state);
void BM_OpenCVWarpAffineHalf(benchmark::State& state);
void BM_OpenCVGaussianBlur(benchmark::State& state);
void BM_OpenCVRemapSpin(benchmark::State& state);
void BM_OpenCVRemapPinch(benchmark::State& state);
void BM_OpenCVRemapBulge(benchmark::State& state);
void BM_OpenCVRemapConcertina(benchmark::State& state);

// How Cairo's side paints a distortion's ring: filled with the image as its source, or the image painted
// through an A8 mask of the ring.
enum class CairoWay { fill, mask };
void BM_CairoSpin(benchmark::State& state, CairoWay way);
void BM_CairoSquarePinch(benchmark::State& state, CairoWay way);
void BM_CairoBulge(benchmark::State& state, CairoWay way);
