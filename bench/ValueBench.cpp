// The typed value system over a 1,000-entry configuration of mixed texts and dictionaries (points, sizes
// and rectangles as texts and descriptions, colours as texts and numbers, affine transforms as texts,
// layers as descriptions), each entry converted once per iteration, beside the dictionary value converter
// on the same values (goal: at most 1.5 times its time). Where the dictionary value converter has no type
// of the same kind, it converts the same value to its nearest: a transform text as an array (the same
// JSON text read), a layer description as a label built from the description's colours and shadow
// offset.

#include <vector>

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Kestrel/Value/KValueConverter.h"
#include "ValueBenchPrivate.h"
#include "support/RatioReporter.h"

namespace {

using value_bench::Entry;

void countEntries(benchmark::State& state) {
    auto count = static_cast<double>(value_bench::entries().size());
    state.counters["values"] = count;
    state.counters["per_value"] =
        benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_TypedConverters(benchmark::State& state) {
    const auto& entries = value_bench::entries();
    for (auto _ : state) {
        for (const Entry& entry : entries) {
            benchmark::DoNotOptimize(KValueConverter_convertNSObjectWithOutputValueType(entry.value, entry.typedOutput));
        }
    }
    countEntries(state);
}
BENCHMARK(BM_TypedConverters)->Unit(benchmark::kMicrosecond);

void BM_DictionaryValueConverter(benchmark::State& state) {
    const auto& entries = value_bench::entries();
    for (auto _ : state) {
        for (const Entry& entry : entries) {
            benchmark::DoNotOptimize(KDictionaryValueConverter::convertValueToValueOfType(entry.value, entry.dictionaryType));
        }
    }
    countEntries(state);
}
BENCHMARK(BM_DictionaryValueConverter)->Unit(benchmark::kMicrosecond);

}  // namespace

KESTREL_BENCHMARK_MAIN(RatioGoal{"BM_TypedConverters", "BM_DictionaryValueConverter", 1.5})
