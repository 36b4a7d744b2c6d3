// The benchmark programs' reporter: the smallest CPU time of each benchmark among its repetitions, and
// the ratios and frame shares printed against their goals.

#include "support/RatioReporter.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>

namespace {
// Three significant digits in the largest unit that keeps the figure at 1 or more.
std::string formatSeconds(double seconds) {
    // Times of 1 ms and more show in ms, so 2 s prints "2000 ms". For example, 0.000123 s gives
    // "123 us" with no decimals, and 0.00234 s gives "2.34 ms".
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
}  // namespace

// The console output is kept. Then each plain iteration run folds into its benchmark's figure;
// aggregates such as means are skipped, as are failed runs.
void RatioReporter::ReportRuns(const std::vector<Run>& runs) {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
        if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
        // The per-iteration CPU time is in the run's unit, and dividing by that unit's multiplier
        // gives seconds: 12.5 in microseconds / 1e6 = 12.5e-6 s.
        double seconds = run.GetAdjustedCPUTime() / benchmark::GetTimeUnitMultiplier(run.time_unit);
        Figure& figure = figures_[run.benchmark_name()];
        // The first repetition sets the figure outright, since otherwise the default 0 would
        // always be the minimum.
        figure.seconds = figure.repetitions == 0 ? seconds : std::min(figure.seconds, seconds);
        ++figure.repetitions;
    }
}

double RatioReporter::minimumSeconds(const std::string& benchmark) const {
    auto it = figures_.find(benchmark);
    return it == figures_.end() ? -1 : it->second.seconds;
}

bool RatioReporter::printRatios(const std::vector<RatioGoal>& goals) const {
    bool met = true;
    std::printf("\nRatios of the smallest CPU time per iteration among the repetitions:\n");
    std::printf("%-50s %10s  %-44s %10s %7s  %s\n", "ours", "time", "reference", "time", "ratio", "goal");
    for (const RatioGoal& goal : goals) {
        auto ours = figures_.find(goal.ours);
        auto reference = figures_.find(goal.reference);
        // A pair with a benchmark that did not run, for example one filtered out, prints nothing
        // and does not count as missed.
        if (ours == figures_.end() || reference == figures_.end()) continue;
        // For example, 45 us against 20 us gives 2.25, which meets a goal of 3.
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

bool RatioReporter::printFrameShares(const std::vector<FrameGoal>& goals) const {
    bool met = true;
    for (const FrameGoal& goal : goals) {
        double seconds = minimumSeconds(goal.benchmark);
        if (seconds < 0) continue;
        // For example, 0.5 ms of a 16.7 ms frame is 3%. The goal's own time is printed too, so a
        // goal of 1% shows as about 167 us.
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

void initializeBenchmarks(int* argc, char** argv, Repetitions repetitions) {
    // These are static so the argument pointers handed to benchmark::Initialize stay valid after
    // this function returns.
    static std::vector<char*> arguments;
    static std::string repetitionsFlag, minimumTimeFlag;
    static char interleaving[] = "--benchmark_enable_random_interleaving=true";
    repetitionsFlag = "--benchmark_repetitions=" + std::to_string(repetitions.count);
    minimumTimeFlag = "--benchmark_min_time=" + std::to_string(repetitions.minimumSeconds);
    arguments.assign(argv, argv + *argc);
    // Matches by prefix from argv[1] on, so "--benchmark_min_time=2" counts as given. It expects
    // argv[0], the program name, to be present.
    auto given = [&](std::string_view flag) {
        return std::any_of(arguments.begin() + 1, arguments.end(),
                           [&](const char* argument) { return std::string_view(argument).starts_with(flag); });
    };
    // Each default goes in right after the program name, and only when the command line lacks it,
    // so the user's own flag wins.
    if (!given("--benchmark_repetitions")) arguments.insert(arguments.begin() + 1, repetitionsFlag.data());
    if (!given("--benchmark_min_time")) arguments.insert(arguments.begin() + 1, minimumTimeFlag.data());
    if (!given("--benchmark_enable_random_interleaving")) arguments.insert(arguments.begin() + 1, interleaving);
    int count = static_cast<int>(arguments.size());
    // The null closes the list the way argv is closed, and it is left out of count.
    arguments.push_back(nullptr);
    benchmark::Initialize(&count, arguments.data());
}
