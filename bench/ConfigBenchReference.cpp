// The references of the configuration benchmarks: the same paths read from a std::unordered_map, and the
// same file parsed by libplist alone.

#include <plist/plist.h>

#include <fstream>
#include <sstream>
#include <string>

#include "ConfigBenchPrivate.h"

namespace config_bench {

void BM_UnorderedMapRead(benchmark::State& state) { readEveryPathFromMap(state, fixture()); }

void BM_LibplistParse(benchmark::State& state) {
    Fixture& f = fixture();
    for (auto _ : state) {
        std::ifstream in(f.file, std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        std::string data = bytes.str();
        plist_t root = nullptr;
        plist_from_memory(data.data(), static_cast<uint32_t>(data.size()), &root);
        benchmark::DoNotOptimize(root);
        plist_free(root);
    }
}

}  // namespace config_bench
