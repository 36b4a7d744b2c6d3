#pragma once
// Runs the registered benchmarks and then prints, for each pair (ours, reference), the ratio of their
// times per iteration and whether it meets its goal, and for each frame goal the share of a 60 Hz frame
// that a benchmark's iteration takes.
//
// Every benchmark runs in several repetitions (five of half a second at least, unless the program or
// --benchmark_repetitions and --benchmark_min_time say otherwise), interleaved in random order, and its
// figure is the smallest CPU time per iteration among them: the machine is shared, and the minimum is
// the figure least disturbed by the others' work.

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <vector>

struct RatioGoal {
    std::string ours;
    std::string reference;
    // ours / reference must not exceed this (a time ratio).
    double maximumTimeRatio;
};

// One iteration of the benchmark must take at most this share of a 60 Hz frame.
struct FrameGoal {
    std::string benchmark;
    std::string what;              // printed before the figure
    double maximumPercentOfFrame;  // in percent
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    static constexpr double kFrameSeconds = 1.0 / 60;

    void ReportRuns(const std::vector<Run>& runs) override;

    // The smallest CPU time per iteration of the benchmark among its repetitions, in seconds; negative
    // when it did not run.
    double minimumSeconds(const std::string& benchmark) const;

    // Prints the ratios; answers false when a goal is missed.
    bool printRatios(const std::vector<RatioGoal>& goals) const;

    // Prints the frame shares; answers false when a goal is missed.
    bool printFrameShares(const std::vector<FrameGoal>& goals) const;

private:
    struct Figure {
        double seconds = 0;
        int repetitions = 0;
    };

    std::map<std::string, Figure> figures_;
};

// How a program's benchmarks are repeated: the count of repetitions, and each one's least time.
struct Repetitions {
    int count = 5;
    double minimumSeconds = 0.5;
};

// benchmark::Initialize with the repetitions this project measures with (or the program's own), unless
// the command line sets them.
void initializeBenchmarks(int* argc, char** argv, Repetitions repetitions = {});

// A main() that runs the benchmarks and prints the ratios of the goals.
#define KESTREL_BENCHMARK_MAIN(...)                                      \
    int main(int argc, char** argv) {                                    \
        initializeBenchmarks(&argc, argv);                               \
        RatioReporter reporter;                                          \
        benchmark::RunSpecifiedBenchmarks(&reporter);                    \
        reporter.printRatios({__VA_ARGS__});                             \
        benchmark::Shutdown();                                           \
        return 0;                                                        \
    }
