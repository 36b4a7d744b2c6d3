// The benchmarks' configuration of mixed texts and dictionaries, from a fixed random seed.
#include <iterator>
#include <random>
#include <vector>

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Kestrel/Value/KValueType.h"
#include "Kestrel/Value/Kit/KValueKit.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "ValueBenchPrivate.h"
#include "support/BenchmarkPlatform.h"

namespace value_bench {
namespace {

// Built once by entries(): each of the constructor's 50 rounds adds 20 entries, so the vector ends
// with 1,000. Because the generator's seed is fixed, they come in the same order with the same
// values in every run.
struct Configuration {
    std::vector<Entry> entries;

    Configuration() {
        // The platform's and the value kit's classes are registered here, before any value type
        // below is fetched and before any string or dictionary is made.
        setUpPlatformForBenchmarks();
        registerKestrelValueKit();
        std::mt19937 random(7);
        // n(limit) gives 0 to limit - 1 from the shared generator; for example, n(320) gives 0 to
        // 319. Every draw advances the same sequence, so adding or moving a draw changes every
        // later value.
        auto n = [&](int limit) { return static_cast<int>(random() % static_cast<unsigned>(limit)); };
        const char* colourNames[] = {"red", "clear", "darkGray", "orange", "white"};
        Ref<KValueType> point = KValueTypeCGPoint::valueType(), size = KValueTypeCGSize::valueType(),
                        rect = KValueTypeCGRect::valueType(), colour = KValueTypeUIColor::valueType(),
                        transform = KValueTypeCGAffineTransform::valueType(), layer = KValueTypeCALayer::valueType();
        // Each round adds five points (three strings, two dictionaries), two sizes, four rects,
        // five colours, two transforms and two layer dictionaries.
        for (int i = 0; i < 50; ++i) {
            for (int k = 0; k < 3; ++k) {
                add(NSString::stringWithFormat("{%d, %d}", n(320), n(480)), point, KDictionaryValueTypeCGPoint);
            }
            add(nsdict({{"x", n(320)}, {"y", n(480)}}), point, KDictionaryValueTypeCGPoint);
            add(nsdict({{"x", n(320)}, {"y", n(480)}}), point, KDictionaryValueTypeCGPoint);
            add(NSString::stringWithFormat("{%d, %d}", n(320), n(480)), size, KDictionaryValueTypeCGSize);
            add(NSString::stringWithFormat("{%d, 50}", n(320)), size, KDictionaryValueTypeCGSize);
            add(NSString::stringWithFormat("{{%d, %d}, {%d, 50}}", n(320), n(480), n(320)), rect, KDictionaryValueTypeCGRect);
            add(NSString::stringWithFormat("{{0, %d}, {320, %d}}", n(480), n(100)), rect, KDictionaryValueTypeCGRect);
            add(nsdict({{"origin", nsdict({{"x", n(320)}, {"y", n(480)}})},
                        {"size", nsdict({{"width", n(320)}, {"height", 50}})}}),
                rect, KDictionaryValueTypeCGRect);
            add(nsdict({{"origin", nsdict({{"x", 0}, {"y", n(480)}})}, {"size", nsdict({{"width", 320}, {"height", 44}})}}),
                rect, KDictionaryValueTypeCGRect);
            add(NSString::stringWithFormat("0x%08X", static_cast<unsigned>(random())), colour, KDictionaryValueTypeUIColor);
            add(NSString::stringWithFormat("0x%08X", static_cast<unsigned>(random())), colour, KDictionaryValueTypeUIColor);
            // Cycles through the five names: round 7 takes index 7 % 5 = 2, "darkGray".
            add(ns(colourNames[i % std::size(colourNames)]), colour, KDictionaryValueTypeUIColor);
            add(NSString::stringWithFormat("{0.%d, 0.5, 0.25, 1}(RGBA)", n(100)), colour, KDictionaryValueTypeUIColor);
            // A colour given as a number rather than as text: the raw 32-bit draw.
            add(NSNumber::numberWithUnsignedInt(static_cast<unsigned>(random())), colour, KDictionaryValueTypeUIColor);
            add(NSString::stringWithFormat("[1, 0, 0, 1, %d, %d]", n(100), n(100)), transform, KDictionaryValueTypeNSArray);
            // 1 + n(3) keeps both scale factors between 1 and 3, never zero.
            add(NSString::stringWithFormat("[%d, 0, 0, %d, 0, 0]", 1 + n(3), 1 + n(3)), transform, KDictionaryValueTypeNSArray);
            add(nsdict({{"backgroundColor", NSString::stringWithFormat("0x%08X", static_cast<unsigned>(random()))},
                        {"shadowColor", colourNames[i % std::size(colourNames)]},
                        {"shadowOffset", NSString::stringWithFormat("{%d, %d}", n(4), n(4))}}),
                layer, KDictionaryValueTypeUILabel);
            // A fixed layer dictionary with no random draws, the same in every round.
            add(nsdict({{"backgroundColor", "white"}, {"shadowOffset", "{0, 1}"}}), layer, KDictionaryValueTypeUILabel);
        }
    }
    void add(const Id& value, const Ref<KValueType>& typed, const Ref<NSString>& dictionaryType) {
        entries.push_back({value, typed, dictionaryType});
    }
};

}  // namespace

// The function-local static builds the configuration on the first call only. Later calls return
// the same vector, which lives until the program exits.
const std::vector<Entry>& entries() {
    static Configuration c;
    return c.entries;
}

}  // namespace value_bench
