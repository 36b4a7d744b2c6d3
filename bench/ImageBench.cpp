// The image commands on a 1280 x 960 photograph, each beside a comparable operation of OpenCV in the
// same program, both on one thread: warpAffine for the rotation (a quarter turn) and the scale (to half
// size), GaussianBlur (9 x 9) for the blur, remap with a precomputed map for the spin, pinch, bulge and
// concertina. Goals: the geometric commands at most 1.5 times OpenCV's time, the distortions at most 3
// times (they draw the photograph repeatedly by design). The other commands are timed without a goal.
//
// The spin, the square pinch and the bulge draw the photograph through a clip path a hundred and fifty
// times; their bitmap contexts paint such draws through the span compositor. Each is also timed drawn by
// Cairo the library's own way (ImageBenchCairo.cpp: the path filled with the image, or the image
// painted through the path's mask). How many times the compositor's time Cairo's faster way takes is
// printed as a measurement, with no goal: it is what keeping the compositor rests on (it stays while
// Cairo's faster way takes more than 1.5 times its time).
//
// The photograph is made here (smooth light, edges and fine texture) and goes through JPEG, so that it
// is decoded as a camera's would be.
//
// Freed pictures stay in the process's heap, as they do in a program that keeps working, for both sides
// alike: OpenCV writes into the same result each iteration, while every command makes new pictures, and
// on this machine a fault on a fresh page costs tens of microseconds, so that otherwise each command's
// figure would swing twentyfold with the heap's state (which the other benchmarks in the run change).

#include <benchmark/benchmark.h>
#include <cairo.h>
#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Kestrel/Image/Command/Internal/KBaldPersonImageCommand.h"
#include "Kestrel/Image/Command/Internal/KBulgeImageCommand.h"
#include "Kestrel/Image/Command/Internal/KBulgeInRectImageCommand.h"
#include "Kestrel/Image/Command/Internal/KConcertinaImageCommand.h"
#include "Kestrel/Image/Command/Internal/KCropToRectImageCommand.h"
#include "Kestrel/Image/Command/Internal/KFitToSizeImageCommand.h"
#include "Kestrel/Image/Command/Internal/KRotateByOrientationImageCommand.h"
#include "Kestrel/Image/Command/Internal/KRoundCornersImageCommand.h"
#include "Kestrel/Image/Command/Internal/KScaleToSizeImageCommand.h"
#include "Kestrel/Image/Command/Internal/KSimpleBlurImageCommand.h"
#include "Kestrel/Image/Command/Internal/KSpinImageCommand.h"
#include "Kestrel/Image/Command/Internal/KSquarePinchImageCommand.h"
#include "Kestrel/AV/Kit/KMediaKit.h"
#include "Platform/CoreGraphics/CGImage.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/UIKit/UIColor.h"
#include "Platform/UIKit/UIImage.h"
#include "ImageBenchPrivate.h"
#include "support/BenchmarkPlatform.h"
#include "support/RatioReporter.h"

using namespace image_bench;

namespace {

Ref<UIImage> makePhotograph() {
    static Ref<UIImage> photo = [] {
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
        auto* pixels = reinterpret_cast<uint32_t*>(cairo_image_surface_get_data(surface));
        int stride = cairo_image_surface_get_stride(surface) / 4;
        uint32_t noise = 12345;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                noise = noise * 1664525u + 1013904223u;
                double light = 0.5 + 0.3 * std::sin(x * 0.004) * std::cos(y * 0.005);
                double texture = 0.08 * std::sin(x * 0.9 + y * 0.35) + double(noise >> 24) / 255.0 * 0.06;
                bool edge = (x / 160 + y / 120) % 2 == 0;
                auto channel = [&](double base) {
                    return static_cast<uint32_t>(std::clamp(base * 255.0, 0.0, 255.0));
                };
                uint32_t r = channel(light + texture + (edge ? 0.1 : -0.05)), g = channel(light * 0.9 + texture),
                         b = channel(0.3 + 0.4 * double(y) / kHeight + texture);
                pixels[y * stride + x] = 0xFF000000u | r << 16 | g << 8 | b;
            }
        }
        cairo_surface_mark_dirty(surface);
        auto bitmap = UIImage::imageWithCGImage(CGImage::imageWithSurface(surface));
        return UIImage::imageWithData(UIImageJPEGRepresentation(bitmap, 0.9f));
    }();
    return photo;
}

// Each benchmark makes a fresh command per iteration, as a program applying a command to a picture does.
void runCommand(benchmark::State& state, Ref<KImageCommand> (*make)()) {
    Ref<UIImage> photo = makePhotograph();
    for (auto _ : state) {
        Ref<KImageCommand> command = make();
        command->setBeforeImage(photo);
        Ref<UIImage> result = command->afterImage();
        if (!result) state.SkipWithError("the command gave no image");
        benchmark::DoNotOptimize(result);
    }
}

template <class Command>
Ref<KImageCommand> plain() {
    return Command::command();
}

// Geometric commands.
void BM_RotateRight(benchmark::State& state) {
    runCommand(state, []() -> Ref<KImageCommand> {
        auto rotate = KRotateByOrientationImageCommand::command();
        rotate->setValueForOption(ns(int(UIImageOrientationRight)), KRotateByOrientationImageCommandOrientationOption);
        return rotate;
    });
}
void BM_ScaleToHalf(benchmark::State& state) {
    runCommand(state, []() -> Ref<KImageCommand> {
        auto scale = KScaleToSizeImageCommand::command();
        scale->setValueForOption(NSValue::valueWithCGSize(CGSizeMake(kWidth / 2, kHeight / 2)), KScaleToSizeImageCommandSizeOption);
        return scale;
    });
}
void BM_CropQuarter(benchmark::State& state) {
    runCommand(state, []() -> Ref<KImageCommand> {
        auto crop = KCropToRectImageCommand::command();
        crop->setValueForOption(NSValue::valueWithCGRect(CGRectMake(320, 240, 640, 480)), KCropToRectImageCommandRectOption);
        return crop;
    });
}
void BM_FitAndCrop(benchmark::State& state) {
    runCommand(state, []() -> Ref<KImageCommand> {
        auto fit = KFitToSizeImageCommand::command();
        fit->setValueForOption(NSValue::valueWithCGSize(CGSizeMake(480, 480)), KFitToSizeImageCommandSizeOption);
        fit->setValueForOption(ns(true), KFitToSizeImageCommandShouldCropOption);
        return fit;
    });
}
void BM_RoundCorners(benchmark::State& state) { runCommand(state, plain<KRoundCornersImageCommand>); }

// Distortions.
void BM_Blur(benchmark::State& state) { runCommand(state, plain<KSimpleBlurImageCommand>); }
void BM_Spin(benchmark::State& state) { runCommand(state, plain<KSpinImageCommand>); }
void BM_SquarePinch(benchmark::State& state) { runCommand(state, plain<KSquarePinchImageCommand>); }
void BM_Bulge(benchmark::State& state) { runCommand(state, plain<KBulgeImageCommand>); }
void BM_Concertina(benchmark::State& state) { runCommand(state, plain<KConcertinaImageCommand>); }
void BM_BulgeInRect(benchmark::State& state) {
    runCommand(state, []() -> Ref<KImageCommand> {
        auto bulge = KBulgeInRectImageCommand::command();
        bulge->setValueForOption(NSValue::valueWithCGRect(CGRectMake(400, 200, 480, 360)), KBulgeInRectImageCommandRectOption);
        return bulge;
    });
}
void BM_BaldPerson(benchmark::State& state) {
    runCommand(state, []() -> Ref<KImageCommand> {
        auto bald = KBaldPersonImageCommand::command();
        bald->setValueForOption(UIColor::whiteColor(), KBaldPersonImageCommandBackgroundColorOption);
        bald->setValueForOption(NSValue::valueWithCGPoint(CGPointMake(500, 480)), KBaldPersonImageCommandLeftTemplePointOption);
        bald->setValueForOption(NSValue::valueWithCGPoint(CGPointMake(780, 480)), KBaldPersonImageCommandRightTemplePointOption);
        bald->setValueForOption(NSValue::valueWithCGPoint(CGPointMake(640, 240)), KBaldPersonImageCommandSkullTopPointOption);
        bald->setValueForOption(NSValue::valueWithCGRect(CGRectMake(590, 500, 100, 50)), KBaldPersonImageCommandForeheadRectOption);
        return bald;
    });
}

BENCHMARK(BM_RotateRight)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCVWarpAffineQuarterTurn)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScaleToHalf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCVWarpAffineHalf)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CropQuarter)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FitAndCrop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundCorners)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Blur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCVGaussianBlur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Spin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCVRemapSpin)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CairoSpin, fill, CairoWay::fill)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CairoSpin, mask, CairoWay::mask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SquarePinch)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCVRemapPinch)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CairoSquarePinch, fill, CairoWay::fill)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CairoSquarePinch, mask, CairoWay::mask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Bulge)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCVRemapBulge)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CairoBulge, fill, CairoWay::fill)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_CairoBulge, mask, CairoWay::mask)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Concertina)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenCVRemapConcertina)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BulgeInRect)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BaldPerson)->Unit(benchmark::kMillisecond);
// The measurement behind the span compositor: each distortion's time, Cairo's time each way, and how many
// times the compositor's time Cairo's faster way takes (no goal; see the top).
void printCompositorAgainstCairo(const RatioReporter& reporter) {
    struct Trial {
        const char *name, *compositor, *fill, *mask;
    } trials[] = {{"spin", "BM_Spin", "BM_CairoSpin/fill", "BM_CairoSpin/mask"},
                  {"square pinch", "BM_SquarePinch", "BM_CairoSquarePinch/fill", "BM_CairoSquarePinch/mask"},
                  {"bulge", "BM_Bulge", "BM_CairoBulge/fill", "BM_CairoBulge/mask"}};
    std::printf("\nThe span compositor against Cairo's own ways (smallest CPU time per iteration; a measurement, no goal):\n");
    std::printf("%-14s %12s %14s %14s  %s\n", "distortion", "compositor", "Cairo filling", "Cairo masking",
                "Cairo's faster way takes");
    for (const Trial& trial : trials) {
        const double compositor = reporter.minimumSeconds(trial.compositor);
        const double fill = reporter.minimumSeconds(trial.fill), mask = reporter.minimumSeconds(trial.mask);
        if (compositor <= 0 || fill <= 0 || mask <= 0) continue;
        std::printf("%-14s %9.2f ms %11.2f ms %11.2f ms  %.2f times the compositor's time\n", trial.name,
                    compositor * 1e3, fill * 1e3, mask * 1e3, std::min(fill, mask) / compositor);
    }
}
}  // namespace

Ref<UIImage> image_bench::photograph() { return makePhotograph(); }
cairo_surface_t* image_bench::photographSurface() { return makePhotograph()->CGImage()->surface(); }

int main(int argc, char** argv) {
    setUpPlatformForBenchmarks();
    registerKestrelMediaKit();
    setUpOpenCV();
    // Pictures of a few megabytes come from the heap, which keeps what is freed (see the top).
    mallopt(M_MMAP_THRESHOLD, 32 << 20);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
    // Ten shorter repetitions in the time of five: the machine's slow spells last seconds to minutes, and
    // a ratio is only sound where both its benchmarks had a repetition outside them.
    initializeBenchmarks(&argc, argv, Repetitions{.count = 10, .minimumSeconds = 0.25});
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nGoals: the geometric commands at most 1.5x, the distortions at most 3x.\n");
    reporter.printRatios({
        RatioGoal{"BM_RotateRight", "BM_OpenCVWarpAffineQuarterTurn", 1.5},
        RatioGoal{"BM_ScaleToHalf", "BM_OpenCVWarpAffineHalf", 1.5},
        RatioGoal{"BM_Blur", "BM_OpenCVGaussianBlur", 3.0},
        RatioGoal{"BM_Spin", "BM_OpenCVRemapSpin", 3.0},
        RatioGoal{"BM_SquarePinch", "BM_OpenCVRemapPinch", 3.0},
        RatioGoal{"BM_Bulge", "BM_OpenCVRemapBulge", 3.0},
        RatioGoal{"BM_Concertina", "BM_OpenCVRemapConcertina", 3.0},
    });
    printCompositorAgainstCairo(reporter);
    std::printf("\n");
    printPictureDifferences();
    benchmark::Shutdown();
    return 0;
}
