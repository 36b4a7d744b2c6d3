// The dictionary value converter over a configuration-sized set of values (about 500 values of mixed
// types: colours in every form, dates, URLs, arrays, geometry, numbers, time zones), each converted once per
// iteration: the figures give the total and the cost per value. Beside it, URL encoding and decoding of
// 1 MiB of text in MB/s against a plain byte-copy loop over the same buffer.

#include <random>
#include <string>
#include <vector>

#include "Kestrel/Categories/NSString+KNSStringEnhancements.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSStringUTF.h"
#include "support/RatioReporter.h"

namespace {

// Holds the value-and-type pairs, built once from a fixed seed so every run converts the same
// inputs in the same order. Each of the 36 rounds adds 14 pairs, 504 in all.
struct ConfigurationValues {
    std::vector<std::pair<Id, Ref<NSString>>> values;

    ConfigurationValues() {
        std::mt19937 random(11);
        // n(limit) gives 0 to limit - 1. So n(1) is always 0, and every colour string below starts
        // with "{0.".
        auto n = [&](int limit) { return static_cast<int>(random() % static_cast<unsigned>(limit)); };
        const char* colourNames[] = {"red", "clear", "darkGray", "orange", "white"};
        for (int i = 0; i < 36; ++i) {
            add(NSString::stringWithFormat("0x%08X", static_cast<unsigned>(random())), KDictionaryValueTypeUIColor);
            add(NSNumber::numberWithUnsignedInt(static_cast<unsigned>(random())), KDictionaryValueTypeUIColor);
            // Odd rounds write an RGBA string and even rounds an HSBA one. With n(100) at 42, an
            // odd round gives "{0.42, 0.5, 0.25, 1}(RGBA)".
            add(NSString::stringWithFormat(i % 2 ? "{%d.%d, 0.5, 0.25, 1}(RGBA)" : "{%d.%d, 1, 1, 0.75}(HSBA)", n(1),
                                           n(100)),
                KDictionaryValueTypeUIColor);
            // The round number picks the name in turn, so the five names repeat every five rounds.
            add(ns(colourNames[i % std::size(colourNames)]), KDictionaryValueTypeUIColor);
            add(NSString::stringWithFormat("NOW+%d", n(86400)), KDictionaryValueTypeNSDate);
            // The month is 1 to 9 after the literal 0, the day 10 to 19 and the hour 10 to 19, so
            // every date is well formed, e.g. "2014-03-15T12:30:00Z".
            add(NSString::stringWithFormat("2014-0%d-1%dT1%d:30:00Z", 1 + n(9), n(10), n(10)), KDictionaryValueTypeNSDate);
            add(NSString::stringWithFormat("http://api.example.com/v%d/check?device=%d", n(5), n(100000)),
                KDictionaryValueTypeNSURL);
            add(NSString::stringWithFormat("/var/mobile/file%d.png", i), KDictionaryValueTypeNSURL);
            add(NSString::stringWithFormat("top,bottom,left%d", i), KDictionaryValueTypeNSArray);
            add(NSString::stringWithFormat("[%d, %d, \"x\"]", n(100), n(100)), KDictionaryValueTypeNSArray);
            add(nsdict({{"x", n(320)}, {"y", n(480)}, {"width", n(320)}, {"height", 50}}), KDictionaryValueTypeCGRect);
            add(nsarray({n(320), n(480)}), KDictionaryValueTypeCGPoint);
            add(NSString::stringWithFormat("%d.%d", n(10), n(100)), KDictionaryValueTypeNSNumber);
            add(i % 2 ? ns("Europe/Paris") : ns("system"), KDictionaryValueTypeNSTimeZone);
        }
    }
    void add(const Id& value, const Ref<NSString>& type) { values.emplace_back(value, type); }
};

const ConfigurationValues& configuration() {
    static ConfigurationValues c;
    return c;
}

// configuration() is called before the timed loop, so building the pairs is never part of the
// measured time.
void BM_ConvertConfigurationValues(benchmark::State& state) {
    const auto& values = configuration().values;
    for (auto _ : state) {
        for (const auto& [value, type] : values) {
            benchmark::DoNotOptimize(KDictionaryValueConverter::convertValueToValueOfType(value, type));
        }
    }
    auto count = static_cast<double>(values.size());
    state.counters["values"] = count;
    // The counter is the count times the iterations over the time, inverted: seconds per value.
    // With 504 values and 1 ms per iteration it reads about 2 µs.
    state.counters["per_value"] = benchmark::Counter(count, benchmark::Counter::kIsIterationInvariantRate |
                                                                benchmark::Counter::kInvert);
}
BENCHMARK(BM_ConvertConfigurationValues)->Unit(benchmark::kMicrosecond);

// 1 MiB of configuration-like text: words, spaces, punctuation and some letters outside ASCII.
const Ref<NSString>& plainText() {
    // The lambda runs once, on first use; later calls return the same string.
    static Ref<NSString> text = [] {
        const char* pieces[] = {"device", " ", "model=iPad", "&", "caf\u00e9", "/path/to", "(1)", "name: x", "?"};
        std::mt19937 random(3);
        std::string s;
        while (s.size() < (1u << 20)) s += pieces[random() % std::size(pieces)];
        // Cutting at exactly 1 MiB can split the two-byte "é", so trailing bytes are dropped until
        // the text is valid UTF-8. The text can therefore end a byte short of 1 MiB.
        s.resize(1u << 20);
        while (!NSStringUTF::isValidUTF8(s)) s.pop_back();
        return ns(s);
    }();
    return text;
}

const Ref<NSString>& encodedText() {
    // Encoded once, so the decode benchmark times decoding alone and decodes exactly what the
    // encoder produced.
    static Ref<NSString> text = URLEncodedString(plainText());
    return text;
}

void BM_URLEncode1MiB(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(URLEncodedString(plainText()));
    // Bytes are counted on the plain text's UTF-8 length, so the rate is over the encoder's input.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(plainText()->utf8().size()));
}
BENCHMARK(BM_URLEncode1MiB)->Unit(benchmark::kMillisecond);

void BM_URLDecode1MiB(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(URLDecodedString(encodedText()));
    // Here the count is the encoded text's length, the input this benchmark reads.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(encodedText()->utf8().size()));
}
BENCHMARK(BM_URLDecode1MiB)->Unit(benchmark::kMillisecond);

void BM_ByteCopy1MiB(benchmark::State& state) {
    // This is the reference: one reserve, then one append per byte over the same buffer, with no
    // encoding work. The reserve keeps it to one allocation per iteration.
    const std::string& source = plainText()->utf8();
    for (auto _ : state) {
        std::string copy;
        copy.reserve(source.size());
        for (char c : source) copy += c;
        benchmark::DoNotOptimize(copy);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(source.size()));
}
BENCHMARK(BM_ByteCopy1MiB)->Unit(benchmark::kMillisecond);

}  // namespace

// Each goal pairs a benchmark with the byte copy and a factor of 10.0.
KESTREL_BENCHMARK_MAIN(RatioGoal{"BM_URLEncode1MiB", "BM_ByteCopy1MiB", 10.0},
                       RatioGoal{"BM_URLDecode1MiB", "BM_ByteCopy1MiB", 10.0})
