// Key-path reads through KDictionaryFastAccessor on a configuration-sized property list (about 500
// keys, 6 levels deep) against a plain std::unordered_map lookup of the same path strings.

#include <random>
#include <string>
#include <unordered_map>
#include <vector>

#include "Kestrel/Misc/KDictionaryFastAccessor.h"
#include "support/RatioReporter.h"

namespace {

struct Fixture {
    Ref<NSMutableDictionary> root = NSMutableDictionary::dictionary();
    std::vector<std::string> paths;
    std::vector<Ref<NSString>> pathObjects;
    std::unordered_map<std::string, Id> plain;

    Fixture() {
        // Six levels: 4 * 4 * 2 * 2 * 2 branches of 2 leaves each: 244 dictionaries and 256 leaves, about
        // 500 keys in all. Every leaf is read.
        std::mt19937 random(7);
        std::function<void(const Ref<NSMutableDictionary>&, const std::string&, int)> fill =
            [&](const Ref<NSMutableDictionary>& node, const std::string& prefix, int depth) {
                int branches = depth < 2 ? 4 : 2;
                for (int i = 0; i < branches; ++i) {
                    std::string key = (depth == 5 ? "value" : "component") + std::to_string(i);
                    std::string path = prefix.empty() ? key : prefix + "." + key;
                    if (depth == 5) {
                        Id leaf = ns(static_cast<int>(random() % 1000));
                        node->setObjectForKey(leaf, key);
                        paths.push_back(path);
                        plain.emplace(path, leaf);
                    } else {
                        auto child = NSMutableDictionary::dictionary();
                        node->setObjectForKey(child, key);
                        fill(child, path, depth + 1);
                    }
                }
            };
        fill(root, "", 0);
        for (const std::string& path : paths) pathObjects.push_back(ns(path));
    }
};

Fixture& fixture() {
    static Fixture f;
    return f;
}

void BM_AccessorCachedRead(benchmark::State& state) {
    Fixture& f = fixture();
    auto accessor = KDictionaryFastAccessor::accessorWithDictionary(f.root);
    for (const auto& path : f.pathObjects) accessor->objectForKeyPath(path);  // warm the cache
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(accessor->objectForKeyPath(f.pathObjects[i]));
        if (++i == f.pathObjects.size()) i = 0;
    }
    state.counters["paths"] = static_cast<double>(f.paths.size());
}
BENCHMARK(BM_AccessorCachedRead);

void BM_UnorderedMapRead(benchmark::State& state) {
    Fixture& f = fixture();
    size_t i = 0;
    for (auto _ : state) {
        auto it = f.plain.find(f.paths[i]);
        benchmark::DoNotOptimize(it->second);
        Id copy = it->second;  // the accessor hands back an owning reference; so does this
        benchmark::DoNotOptimize(copy);
        if (++i == f.paths.size()) i = 0;
    }
}
BENCHMARK(BM_UnorderedMapRead);

void BM_AccessorUncachedRead(benchmark::State& state) {
    Fixture& f = fixture();
    auto accessor = KDictionaryFastAccessor::accessorWithDictionary(f.root);
    size_t i = 0;
    for (auto _ : state) {
        accessor->applicationDidReceiveMemoryWarning(nullptr);
        benchmark::DoNotOptimize(accessor->objectForKeyPath(f.pathObjects[i]));
        if (++i == f.pathObjects.size()) i = 0;
    }
}
BENCHMARK(BM_AccessorUncachedRead);

}  // namespace

KESTREL_BENCHMARK_MAIN(RatioGoal{"BM_AccessorCachedRead", "BM_UnorderedMapRead", 2.0})
