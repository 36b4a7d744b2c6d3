// The contents of the configuration benchmarks' configuration file (ConfigBenchContents.cpp).
#pragma once

#include "Platform/Foundation/NSObject.h"

namespace config_bench {

// The whole configuration, with the tree under "App.tree".
Ref<NSDictionary> configurationContents(const Ref<NSMutableDictionary>& tree);

}  // namespace config_bench
