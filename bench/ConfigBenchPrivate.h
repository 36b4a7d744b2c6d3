// What the configuration benchmarks' source files share: the configuration they read (ConfigBench.cpp
// describes it).
#pragma once

#include <string>

#include "Platform/Foundation/NSObject.h"
#include "support/ConfigurationTree.h"

class KAFConfig;

namespace config_bench {

struct Fixture : ConfigurationTree {
    std::string folder;
    std::string file;
    Ref<KAFConfig> config;

    Fixture();
    ~Fixture();
};

// Made at the first call, kept for the program's life.
Fixture& fixture();

// The references (ConfigBenchReference.cpp): the paths looked up in the tree's std::unordered_map, and the
// configuration file parsed by libplist.
void BM_UnorderedMapRead(benchmark::State& state);
void BM_LibplistParse(benchmark::State& state);

}  // namespace config_bench
