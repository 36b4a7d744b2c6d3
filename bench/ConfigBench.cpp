// Reading and loading the configuration through KAFConfig, against the libraries underneath.
//
// The file is application-sized (about 500 keys, 6 levels deep) and uses inheritance and references
// elsewhere, with both switched on. Reads:
//   - a plain value (no inheritance or reference on its path), cached, against a std::unordered_map
//     lookup of the same path in the same program (goal: at most 1.5 times);
//   - a dictionary that inherits through "$_defaultsKeyPath" (printed, no goal).
// Loading: the file read and parsed into the configuration's mutable tree, against libplist's bare
// parse of the same file (goal: at most 1.25 times). Printed too: a method-call log line that the level
// filters out, the cost that every framework method pays.

#include "ConfigBenchPrivate.h"
#include "Kestrel/AppFramework/Config/KAFConfig.h"
#include "Kestrel/AppFramework/Log/KAFLog.h"
#include "Platform/Foundation/NSString.h"
#include "support/RatioReporter.h"

namespace {

using config_bench::Fixture;
using config_bench::fixture;
// The references, in ConfigBenchReference.cpp.
using config_bench::BM_LibplistParse;
using config_bench::BM_UnorderedMapRead;

void BM_ConfigCachedPlainRead(benchmark::State& state) {
    Fixture& f = fixture();
    readEveryPath(state, f, [&](const Ref<NSString>& path) { return f.config->objectForKeyPath(path); });
}
BENCHMARK(BM_ConfigCachedPlainRead);

BENCHMARK(BM_UnorderedMapRead);

void BM_ConfigDefaultsRead(benchmark::State& state) {
    Fixture& f = fixture();
    Ref<NSString> path = ns("App.screens.screen3");
    for (auto _ : state) benchmark::DoNotOptimize(f.config->objectForKeyPath(path));
}
BENCHMARK(BM_ConfigDefaultsRead);

void BM_ConfigLoad(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) benchmark::DoNotOptimize(f.config->fileDictionary());
}
BENCHMARK(BM_ConfigLoad);

void BM_FilteredMethodCallLog(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) KAFLogMethodCall(f.config.get(), "objectForKeyPath:");
}
BENCHMARK(BM_FilteredMethodCallLog);

BENCHMARK(BM_LibplistParse);

}  // namespace

KESTREL_BENCHMARK_MAIN(RatioGoal{"BM_ConfigCachedPlainRead", "BM_UnorderedMapRead", 1.5},
                       RatioGoal{"BM_ConfigLoad", "BM_LibplistParse", 1.25})
