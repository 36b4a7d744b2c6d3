// The whole program, headless, against the stand-in application server (tools/app-server) serving the
// release answers: the launch until the main interface has shown, and the whole main road (launch, the
// finger held until the sweep ends, the recording until "Next", the mood until "Try again", back to the
// scan screen), both on the virtual clock, so that the figures are the program's and the server's work
// and not the seconds its animations are configured to take. The road's wall time and the process's
// peak resident memory are printed against the goals; each time is the minimum of the repetitions. The
// resident memory at the start of main is printed beside the peak: the shared libraries' fixed part.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "App/Kit/AppClasses.h"
#include "Platform/AVFoundation/AVAudioSession.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Network/HTTPTransferEngine.h"
#include "Platform/Network/ServiceServer.h"
#include "support/RatioReporter.h"
#include "tests/App/AppRoad.h"
#include "tests/Kestrel/AppFramework/FrameworkTestEnvironment.h"
#include "tests/support/AppServer.h"

namespace {

constexpr double kLaunchGoalSeconds = 0.050;
constexpr double kRoadGoalSeconds = 1.0;
constexpr double kMemoryGoalMegabytes = 40;

std::map<std::string, double>& smallestSeconds() {
    static std::map<std::string, double> figures;
    return figures;
}

void keep(const std::string& name, double seconds) {
    auto [it, added] = smallestSeconds().emplace(name, seconds);
    if (!added) it->second = std::min(it->second, seconds);
}

// One server for the whole program, with the release answers.
AppServer& server() {
    static AppServer* shared = [] {
        auto* made = new AppServer();
        AppRoad::serveReleaseAnswers(*made);
        return made;
    }();
    return *shared;
}

// A fresh process's state for one run: the virtual clock, a new home and shared objects, the package,
// the server's address, a tone as the microphone and the console silenced.
struct Run {
    Run() {
        NSBundle::setMainBundle(NSBundle::bundleWithPath(ns(AppRoad::resources())));
        ServiceServer::setURL(server().url(""));
        NSLogSetOutput([](const std::string&) {});
        AVAudioInput tone;
        tone.kind = AVAudioInput::Tone;
        AVAudioSession::sharedInstance()->setInput(tone);
    }
    ~Run() { HTTPTransferEngine::main().reset(); }
    FrameworkTestEnvironment environment;
};

void BM_LaunchToMainInterface(benchmark::State& state) {
    for (auto _ : state) {
        Run run;
        auto start = std::chrono::steady_clock::now();
        Ref<UIWindow> window = AppRoad::launch();
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!window) {
            state.SkipWithError("the main interface did not show");
            return;
        }
        state.SetIterationTime(seconds);
        keep("launch", seconds);
    }
}
BENCHMARK(BM_LaunchToMainInterface)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_MainRoad(benchmark::State& state) {
    for (auto _ : state) {
        Run run;
        auto start = std::chrono::steady_clock::now();
        Ref<UIWindow> window = AppRoad::launch();
        std::string failed = window ? AppRoad::run(window) : "the launch";
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (!failed.empty()) {
            state.SkipWithError(("the road stopped at " + failed).c_str());
            return;
        }
        state.SetIterationTime(seconds);
        keep("road", seconds);
    }
}
BENCHMARK(BM_MainRoad)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

// The resident memory of the moment (VmRSS); at the start of main, what the shared libraries and their
// initialisers take before any of the program's code has run.
double residentMegabytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::strtod(line.c_str() + 6, nullptr) / 1024.0;
    }
    return std::numeric_limits<double>::quiet_NaN();
}

}  // namespace

int main(int argc, char** argv) {
    double atStart = residentMegabytes();
    registerAppClasses();
    initializeBenchmarks(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    auto figure = [](const char* name) {
        auto it = smallestSeconds().find(name);
        return it == smallestSeconds().end() ? std::numeric_limits<double>::quiet_NaN() : it->second;
    };
    double launch = figure("launch");
    double road = figure("road");
    double memory = peakResidentMegabytes();
    std::printf("\nSmallest wall time among the repetitions, and the process's peak resident memory:\n");
    std::printf(
        "launch to main interface shown, headless, against the local server: %8.1f ms  goal: under 50 ms  "
        "%s\n",
        launch * 1000, launch < kLaunchGoalSeconds ? "met" : "MISSED");
    std::printf(
        "the whole main road on the virtual clock:                          %8.1f ms  goal: under 1 s   %s\n",
        road * 1000, road < kRoadGoalSeconds ? "met" : "MISSED");
    std::printf(
        "peak memory of the whole main road:                                %8.1f MB  goal: under 40 MB %s\n",
        memory, memory < kMemoryGoalMegabytes ? "met" : "MISSED");
    std::printf(
        "  of which resident at the program's start (the shared libraries):  %8.1f MB\n", atStart);
    benchmark::Shutdown();
    return 0;
}
