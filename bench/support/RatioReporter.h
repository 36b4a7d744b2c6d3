#pragma once
// Runs the registered benchmarks and then prints, for each pair (ours, reference), the ratio of their
// times per iteration and whether it meets its goal. A benchmark run with repetitions counts with the
// minimum of its repetitions, under its name without the "/repeats:N" part.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

struct RatioGoal {
    std::string ours;
    std::string reference;
    // ours / reference must not exceed this (a time ratio).
    double maximumTimeRatio;
};

class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
                std::string name = run.benchmark_name();
                if (auto at = name.find("/repeats:"); at != std::string::npos) name.erase(at);
                double time = run.GetAdjustedRealTime();
                auto [it, added] = times_.emplace(name, time);
                if (!added && time < it->second) it->second = time;
            }
        }
    }
    // The benchmark's time per iteration in its unit; 0 when it did not run.
    double minimumTime(const std::string& name) const {
        auto it = times_.find(name);
        return it == times_.end() ? 0 : it->second;
    }
    // Prints the ratios; answers false when a goal is missed.
    bool printRatios(const std::vector<RatioGoal>& goals) const {
        bool met = true;
        std::printf("\n%-48s %-48s %10s %8s\n", "ours", "reference", "time ratio", "goal");
        for (const RatioGoal& goal : goals) {
            auto ours = times_.find(goal.ours);
            auto reference = times_.find(goal.reference);
            if (ours == times_.end() || reference == times_.end()) continue;
            double ratio = ours->second / reference->second;
            bool ok = ratio <= goal.maximumTimeRatio;
            met = met && ok;
            std::printf("%-48s %-48s %10.3f %s<=%.2f\n", goal.ours.c_str(), goal.reference.c_str(), ratio,
                        ok ? "ok " : "MISS ", goal.maximumTimeRatio);
        }
        return met;
    }

private:
    std::map<std::string, double> times_;
};

// A main() that runs the benchmarks and prints the ratios of the goals.
#define KESTREL_BENCHMARK_MAIN(...)                                      \
    int main(int argc, char** argv) {                                    \
        benchmark::Initialize(&argc, argv);                              \
        RatioReporter reporter;                                          \
        benchmark::RunSpecifiedBenchmarks(&reporter);                    \
        reporter.printRatios({__VA_ARGS__});                             \
        benchmark::Shutdown();                                           \
        return 0;                                                        \
    }
