// Key-path reads through KDictionaryFastAccessor on a configuration-sized property list (about 500
// keys, 6 levels deep) against a plain std::unordered_map lookup of the same path strings.

#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Kestrel/Misc/KDictionaryFastAccessor.h"
#include "Platform/Foundation/NSString.h"
#include "support/ConfigurationTree.h"
#include "support/RatioReporter.h"

namespace {

using Fixture = ConfigurationTree;

// The tree lives in a function-local static, so it is built on the first call only and then shared
// by all three benchmarks.
Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_AccessorCachedRead(benchmark::State& state) {
    Fixture& f = fixture();
    // The accessor is made before the timed loop and kept for every iteration, so repeated reads
    // of a path can be answered from what earlier reads left behind.
    auto accessor = KDictionaryFastAccessor::accessorWithDictionary(f.root);
    readEveryPath(state, f, [&](const Ref<NSString>& path) { return accessor->objectForKeyPath(path); });
}
BENCHMARK(BM_AccessorCachedRead);

void BM_UnorderedMapRead(benchmark::State& state) { readEveryPathFromMap(state, fixture()); }
BENCHMARK(BM_UnorderedMapRead);

void BM_AccessorUncachedRead(benchmark::State& state) {
    Fixture& f = fixture();
    auto accessor = KDictionaryFastAccessor::accessorWithDictionary(f.root);
    size_t i = 0;
    for (auto _ : state) {
        // This runs before every read, so each lookup follows the accessor's memory-warning
        // handling, which the benchmark's name counts as an uncached read.
        accessor->applicationDidReceiveMemoryWarning(nullptr);
        benchmark::DoNotOptimize(accessor->objectForKeyPath(f.pathObjects[i]));
        // The index wraps to zero, so reads cycle through every path in turn: with 500 paths,
        // iteration 500 reads path 0 again.
        if (++i == f.pathObjects.size()) i = 0;
    }
}
BENCHMARK(BM_AccessorUncachedRead);

}  // namespace

KESTREL_BENCHMARK_MAIN(RatioGoal{"BM_AccessorCachedRead", "BM_UnorderedMapRead", 2.0})
