// One fuzzer: libFuzzer's entry points around the harness named by KESTREL_FUZZ_HARNESS.
#include <cstdio>
#include <cstdlib>

#include "fuzz/FuzzHarnesses.h"

namespace {
const FuzzHarness* harness = nullptr;
}

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzSetUp();
    harness = fuzzHarnessNamed(KESTREL_FUZZ_HARNESS);
    if (!harness) {
        std::fprintf(stderr, "No harness named %s\n", KESTREL_FUZZ_HARNESS);
        std::abort();
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) { return harness->run(data, size); }
