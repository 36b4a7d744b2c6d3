#pragma once
// Runs the registered benchmarks and then prints, for each pair (ours, reference), the ratio of their
// times per iteration and whether it meets its goal, and for each frame goal the share of a 60 Hz frame
// that a benchmark's iteration takes.
//
// Every benchmark runs in several repetitions (five unless --benchmark_repetitions says otherwise),
// interleaved in random order, and its figure is the smallest CPU time per iteration among them: the
// machine is shared, and the minimum is the figure least disturbed by the others' work.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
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

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
            double seconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
            Figure& figure = figures_[run.benchmark_name()];
            figure.seconds = figure.repetitions == 0 ? seconds : std::min(figure.seconds, seconds);
            ++figure.repetitions;
        }
    }

    // The smallest CPU time per iteration of the benchmark among its repetitions, in seconds; negative
    // when it did not run.
    double minimumSeconds(const std::string& benchmark) const {
        auto it = figures_.find(benchmark);
        return it == figures_.end() ? -1 : it->second.seconds;
    }

    // Prints the ratios; answers false when a goal is missed.
    bool printRatios(const std::vector<RatioGoal>& goals) const {
        bool met = true;
        std::printf("\nRatios of the smallest CPU time per iteration among the repetitions:\n");
        std::printf("%-50s %10s  %-44s %10s %7s  %s\n", "ours", "time", "reference", "time", "ratio", "goal");
        for (const RatioGoal& goal : goals) {
            auto ours = figures_.find(goal.ours);
            auto reference = figures_.find(goal.reference);
            if (ours == figures_.end() || reference == figures_.end()) continue;
            double ratio = ours->second.seconds / reference->second.seconds;
            bool ok = ratio <= goal.maximumTimeRatio;
            met = met && ok;
            std::printf("%-50s %10s  %-44s %10s %7.3f  at most %.2fx: %s\n", goal.ours.c_str(),
                        formatSeconds(ours->second.seconds).c_str(), goal.reference.c_str(),
                        formatSeconds(reference->second.seconds).c_str(), ratio, goal.maximumTimeRatio,
                        ok ? "met" : "MISSED");
        }
        return met;
    }

    // Prints the frame shares; answers false when a goal is missed.
    bool printFrameShares(const std::vector<FrameGoal>& goals) const {
        bool met = true;
        for (const FrameGoal& goal : goals) {
            double seconds = minimumSeconds(goal.benchmark);
            if (seconds < 0) continue;
            double percent = 100 * seconds / kFrameSeconds;
            bool ok = percent <= goal.maximumPercentOfFrame;
            met = met && ok;
            std::printf("\n%s: %s per frame, %.3f%% of a %.1f ms frame (goal: at most %.2g%%, %s): %s\n",
                        goal.what.c_str(), formatSeconds(seconds).c_str(), percent, kFrameSeconds * 1e3,
                        goal.maximumPercentOfFrame, formatSeconds(goal.maximumPercentOfFrame / 100 * kFrameSeconds).c_str(),
                        ok ? "met" : "MISSED");
        }
        return met;
    }

private:
    struct Figure {
        double seconds = 0;
        int repetitions = 0;
    };

    // Three significant digits in the largest unit that keeps the figure at 1 or more.
    static std::string formatSeconds(double seconds) {
        const char* unit = "ns";
        double value = seconds * 1e9;
        if (seconds >= 1e-3) {
            unit = "ms";
            value = seconds * 1e3;
        } else if (seconds >= 1e-6) {
            unit = "us";
            value = seconds * 1e6;
        }
        char text[32];
        std::snprintf(text, sizeof text, "%.*f %s", value >= 100 ? 0 : value >= 10 ? 1 : 2, value, unit);
        return text;
    }

    std::map<std::string, Figure> figures_;
};

// benchmark::Initialize with the repetitions this project measures with, unless the command line sets them.
inline void initializeBenchmarks(int* argc, char** argv) {
    static std::vector<char*> arguments;
    static char repetitions[] = "--benchmark_repetitions=5";
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    arguments.assign(argv, argv + *argc);
    auto given = [&](std::string_view flag) {
        return std::any_of(arguments.begin() + 1, arguments.end(),
                           [&](const char* argument) { return std::string_view(argument).starts_with(flag); });
    };
    if (!given("--benchmark_repetitions")) arguments.insert(arguments.begin() + 1, repetitions);
    if (!given("--benchmark_enable_random_interleaving")) arguments.insert(arguments.begin() + 1, interleaving);
    int count = static_cast<int>(arguments.size());
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
}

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
