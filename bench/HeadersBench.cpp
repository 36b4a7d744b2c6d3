// Gathering header fields into HTTPHeaders (in their order, looked up without case, a later field of a name
// replacing the earlier one's value) beside a plain copy of the same fields, for 3,000 fields and for
// 36,000 (as many as a head within libcurl's bound of 300 KB may hold, and as the download cache's heads
// and a request's own fields may hold). Each field becomes two text objects, an entry with its slot in the
// index and a place in the map of names without case, where the copy makes one allocation at most.
// Goal: at both sizes, the gathering within 40 times the copy, so that its time grows with the fields'
// bytes as a copy's does, never with their square (its factor is larger at 36,000, where its objects, some
// 10 MiB, outgrow the processor's caches). (The search of the whole list for each field that it
// replaces took 21.6 s for 36,000 fields on the machine where the copy took 1.9 ms, 11,000 times.)

#include <string>
#include <utility>
#include <vector>

#include "Platform/Network/HTTPHeaders.h"
#include "support/RatioReporter.h"

namespace {

// count distinct fields ("X-Field-1: the value of field 1"), a text of each held in place and one not.
std::vector<HTTPHeaders::Field> manyFields(size_t count) {
    std::vector<HTTPHeaders::Field> fields;
    fields.reserve(count);
    for (size_t i = 0; i < count; ++i) {
        fields.emplace_back("X-Field-" + std::to_string(i), "the value of field " + std::to_string(i));
    }
    return fields;
}

void BM_GatherHeaderFields(benchmark::State& state) {
    const std::vector<HTTPHeaders::Field> fields = manyFields(static_cast<size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(HTTPHeaders::headersWithFields(fields));
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_GatherHeaderFields)->Arg(3000)->Arg(36000)->Unit(benchmark::kMillisecond);

// The reference: the same fields copied as they are.
void BM_CopyHeaderFields(benchmark::State& state) {
    const std::vector<HTTPHeaders::Field> fields = manyFields(static_cast<size_t>(state.range(0)));
    for (auto _ : state) {
        std::vector<HTTPHeaders::Field> copy(fields);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_CopyHeaderFields)->Arg(3000)->Arg(36000)->Unit(benchmark::kMillisecond);

}  // namespace

KESTREL_BENCHMARK_MAIN(RatioGoal{"BM_GatherHeaderFields/3000", "BM_CopyHeaderFields/3000", 40.0},
                       RatioGoal{"BM_GatherHeaderFields/36000", "BM_CopyHeaderFields/36000", 40.0})
