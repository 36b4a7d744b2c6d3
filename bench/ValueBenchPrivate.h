// What the value benchmarks share between the measured side (ValueBench.cpp) and the configuration they
// convert (ValueBenchFixture.cpp).
#pragma once

#include <vector>

#include "Platform/Foundation/FoundationFwd.h"

class KValueType;

namespace value_bench {

// One configuration entry: the value, the typed converters' output type for it, and the dictionary value
// converter's type of the same or the nearest kind.
struct Entry {
    Id value;
    Ref<KValueType> typedOutput;
    Ref<NSString> dictionaryType;
};

// The 1,000 entries, made on first use with the platform's and the value system's classes registered.
const std::vector<Entry>& entries();

}  // namespace value_bench
