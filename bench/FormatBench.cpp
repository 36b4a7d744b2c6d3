// Formatting short descriptions, as the log component does for every framework call: "%@" writes each
// description into a text bounded while it is built, and a short one must cost no more than writing the
// description whole and putting the texts together.

#include <string>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"
#include "support/RatioReporter.h"

namespace {

const Ref<NSString>& className() {
    static const Ref<NSString> name = ns("KAFConfig");
    return name;
}

const Ref<NSDictionary>& shortValue() {
    static const Ref<NSDictionary> value = nsdict({{"name", "demo"}, {"level", 5}, {"tags", nsarray({"a", "two words"})}});
    return value;
}

// The log component's text of a method call.
void BM_FormatMethodCall(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(NSString::stringWithFormat("/%@/%s", className(), "objectForKeyPath:"));
}
BENCHMARK(BM_FormatMethodCall);

void BM_ConcatenateMethodCall(benchmark::State& state) {
    for (auto _ : state) {
        benchmark::DoNotOptimize(ns("/" + className()->description()->utf8() + "/" + std::string("objectForKeyPath:")));
    }
}
BENCHMARK(BM_ConcatenateMethodCall);

// A short collection through "%@", and its description written whole.
void BM_FormatShortDescription(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(NSString::stringWithFormat("%@", shortValue()));
}
BENCHMARK(BM_FormatShortDescription);

void BM_WholeShortDescription(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(ns(shortValue()->description()->utf8()));
}
BENCHMARK(BM_WholeShortDescription);

// A console line of a few short descriptions, bounded as a line, to an output that drops it.
void BM_LogShortLine(benchmark::State& state) {
    NSLogSetOutput([](const std::string& text) { benchmark::DoNotOptimize(text.data()); });
    for (auto _ : state) NSLog("%@ %@ #%@", ns("Ready"), shortValue(), className());
    NSLogSetOutput(nullptr);
}
BENCHMARK(BM_LogShortLine);

void BM_ConcatenateShortLine(benchmark::State& state) {
    NSLogSetOutput([](const std::string& text) { benchmark::DoNotOptimize(text.data()); });
    for (auto _ : state) {
        NSLogWrite(ns("Ready")->description()->utf8() + " " + shortValue()->description()->utf8() + " #" +
                   className()->description()->utf8());
    }
    NSLogSetOutput(nullptr);
}
BENCHMARK(BM_ConcatenateShortLine);

}  // namespace

KESTREL_BENCHMARK_MAIN(RatioGoal{"BM_FormatMethodCall", "BM_ConcatenateMethodCall", 2.0},
                       RatioGoal{"BM_FormatShortDescription", "BM_WholeShortDescription", 1.2},
                       RatioGoal{"BM_LogShortLine", "BM_ConcatenateShortLine", 1.3})
