// What the image benchmarks share between the commands' side (ImageBench.cpp) and OpenCV's side
// (ImageBenchReference.cpp): the photograph's size and pixels, and OpenCV's benchmarks, which
// ImageBench.cpp registers beside the commands they are compared with.
#pragma once

#include <benchmark/benchmark.h>
#include <cairo.h>

namespace image_bench {
constexpr int kWidth = 1280, kHeight = 960;

// The decoded photograph's surface (Cairo's RGB24), made on first use.
cairo_surface_t* photographSurface();

// OpenCV on one thread, as the commands run.
void setUpOpenCV();
}  // namespace image_bench

void BM_OpenCVWarpAffineQuarterTurn(benchmark::State& state);
void BM_OpenCVWarpAffineHalf(benchmark::State& state);
void BM_OpenCVGaussianBlur(benchmark::State& state);
void BM_OpenCVRemapSpin(benchmark::State& state);
void BM_OpenCVRemapPinch(benchmark::State& state);
void BM_OpenCVRemapBulge(benchmark::State& state);
void BM_OpenCVRemapConcertina(benchmark::State& state);
