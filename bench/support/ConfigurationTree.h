#pragma once
// A configuration-sized tree for the benchmarks: six levels of 4 * 4 * 2 * 2 * 2 branches of 2 leaves
// each (244 dictionaries and 256 number leaves, about 500 keys), with the path of every leaf as text,
// as a string object, and in a std::unordered_map to the leaf for the reference lookups.

#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSString.h"

struct ConfigurationTree {
    Ref<NSMutableDictionary> root = NSMutableDictionary::dictionary();
    std::vector<std::string> paths;
    std::vector<Ref<NSString>> pathObjects;
    std::unordered_map<std::string, Id> plain;

    // The leaves' paths begin with the prefix and a separator ("" for none).
    explicit ConfigurationTree(const std::string& prefix = "");
};

// One read per iteration, the leaves' paths in turn, after a pass that warms any cache.
template <class Read>
void readEveryPath(benchmark::State& state, const ConfigurationTree& tree, Read read) {
    for (const auto& path : tree.pathObjects) read(path);
    size_t i = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(read(tree.pathObjects[i]));
        if (++i == tree.pathObjects.size()) i = 0;
    }
    state.counters["paths"] = static_cast<double>(tree.paths.size());
}

// The reference: the same paths looked up in the std::unordered_map, the leaf's reference copied as the
// readers under test hand back an owning reference.
inline void readEveryPathFromMap(benchmark::State& state, const ConfigurationTree& tree) {
    size_t i = 0;
    for (auto _ : state) {
        auto it = tree.plain.find(tree.paths[i]);
        Id copy = it->second;
        benchmark::DoNotOptimize(copy);
        if (++i == tree.paths.size()) i = 0;
    }
}
