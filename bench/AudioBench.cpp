// Metering a 10-minute 44.1 kHz mono recording: the average and peak power of every 50 ms metering
// window, as the players' and recorders' meters compute them, against a plain loop over the same
// samples that only sums their squares and keeps their largest magnitude (goal: at most 1.2 times).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "Platform/AVFoundation/AudioSamples.h"
#include "support/RatioReporter.h"

namespace {

constexpr double kSampleRate = 44100;
constexpr size_t kFrames = static_cast<size_t>(10 * 60 * kSampleRate);
constexpr double kGoal = 1.2;

// Speech-like sound: a tone whose loudness moves, with noise.
const std::vector<float>& recording() {
    static const std::vector<float> samples = [] {
        std::vector<float> s(kFrames);
        uint32_t x = 12345;
        for (size_t i = 0; i < kFrames; ++i) {
            x = x * 1103515245 + 12345;
            double noise = static_cast<double>(x >> 8) / (1 << 24) - 0.5;
            double envelope = 0.5 + 0.4 * std::sin(static_cast<double>(i) / kSampleRate * 3);
            s[i] = static_cast<float>(envelope * std::sin(static_cast<double>(i) * 0.0627) * 0.8 + noise * 0.1);
        }
        return s;
    }();
    return samples;
}

void BM_AudioMeteringWindows(benchmark::State& state) {
    const std::vector<float>& samples = recording();
    const auto window = static_cast<size_t>(kAudioMeteringWindowSeconds * kSampleRate);
    for (auto _ : state) {
        float loudest = kAudioMinimumPower;
        for (size_t start = 0; start < samples.size(); start += window) {
            size_t frames = std::min(window, samples.size() - start);
            AudioLevels levels = AudioMeasureLevels(samples.data() + start, frames, 1, 0);
            loudest = std::max(loudest, levels.averagePower + levels.peakPower);
        }
        benchmark::DoNotOptimize(loudest);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * samples.size()));
}
BENCHMARK(BM_AudioMeteringWindows)->Unit(benchmark::kMillisecond);

void BM_PlainLoop(benchmark::State& state) {
    const std::vector<float>& samples = recording();
    for (auto _ : state) {
        double sumOfSquares = 0;
        float largest = 0;
        for (float s : samples) {
            sumOfSquares += static_cast<double>(s) * s;
            largest = std::max(largest, std::fabs(s));
        }
        benchmark::DoNotOptimize(sumOfSquares);
        benchmark::DoNotOptimize(largest);
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * samples.size()));
}
BENCHMARK(BM_PlainLoop)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    initializeBenchmarks(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\nGoal: metering a 10-minute 44.1 kHz mono recording, average and peak power per metering window, "
                "at most 1.2 times a plain loop over the same samples.\n");
    reporter.printRatios({{"BM_AudioMeteringWindows", "BM_PlainLoop", kGoal}});
    benchmark::Shutdown();
    return 0;
}
