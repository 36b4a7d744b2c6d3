/*
 * Tests that the dictionary value converter turns text, numbers, arrays, dictionaries and sets
 * into Foundation values (arrays, dictionaries, sets, numbers, strings, classes, selectors, dates,
 * time zones, URLs and errors) and into geometry values. Most cases go through expectConversions,
 * which converts each input to one type and compares the result with an expected value, or checks
 * for nil. Date cases run under virtual time with the default time zone set to UTC, so relative
 * and date-only inputs give fixed numbers. Error dictionaries are also written out and read back.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Kestrel/Dictionary/ValueConverter/NSError+KNSErrorEnhancements.h"
#include "tests/Kestrel/Dictionary/ValueConverter/ConvertedValue.h"
#include "tests/support/VirtualTime.h"

namespace {

using kdictionary_converter_tests::convert;

// A nil expectation is written as nullptr; others compare with isEqual.
void expectConversions(const Ref<NSString>& type, std::initializer_list<std::pair<Id, Id>> cases) {
    // Inputs and expected values are shown through their descriptions in failure messages, so a
    // failing case names itself.
    for (const auto& [value, expected] : cases) {
        Id result = convert(value, type);
        std::string text = value ? value->description()->utf8() : "nil";
        if (!expected) {
            EXPECT_EQ(result, nullptr) << type->utf8() << " of " << text;
        } else {
            EXPECT_TRUE(expected->isEqual(result)) << type->utf8() << " of " << text << " gave "
                                                   << (result ? result->description()->utf8() : "nil");
        }
    }
}

TEST(FoundationValueConverters, Arrays) {
    // Text in brackets must be valid JSON, otherwise the result is nil. Text that is not bracketed
    // is split on commas, keeping the spaces, so an unclosed "[1, 2" becomes "[1" and " 2". Text
    // with no comma gives nil. A dictionary gives its values and a set gives its members.
    expectConversions(KDictionaryValueTypeNSArray, {
        {ns("[1, 2]"), nsarray({1, 2})},
        {ns("[1, 2"), nsarray({"[1", " 2"})},
        {ns("a, b"), nsarray({"a", " b"})},
        {ns("[a, b]"), nullptr},  // bracketed text that is not JSON
        {ns("single"), nullptr},
        {nsdict({{"x", 1}, {"y", 2}}), nsarray({1, 2})},
        {NSSet::setWithObjects({ns(1)}), nsarray({1})},
        {ns(7), nullptr},
        {nullptr, nullptr},
    });
}

TEST(FoundationValueConverters, DictionariesAndSets) {
    // An array becomes a dictionary keyed by each element's index. The keys are numbers, which the
    // next check confirms, not strings.
    expectConversions(KDictionaryValueTypeNSDictionary, {
        {ns("{\"k\": \"v\"}"), nsdict({{"k", "v"}})},
        {nsarray({"a", "b"}), nsdict({{0, "a"}, {1, "b"}})},
        {ns("{not json}"), nullptr},
        {ns("k=v"), nullptr},
        {ns(1), nullptr},
    });
    EXPECT_TRUE(as<NSDictionary>(convert(nsarray({"a"}), KDictionaryValueTypeNSDictionary))->allKeys()->objectAtIndex(0)->isKindOf<NSNumber>());
    // Duplicates collapse into a single member. Text is read as JSON when bracketed and as a comma
    // list otherwise, with the same nil cases as for arrays.
    expectConversions(KDictionaryValueTypeNSSet, {
        {nsarray({1, 1, 2}), NSSet::setWithObjects({ns(1), ns(2)})},
        {nsdict({{"a", 1}}), NSSet::setWithObjects({ns(1)})},
        {ns("[\"x\", \"y\"]"), NSSet::setWithObjects({ns("x"), ns("y")})},
        {ns("x,y"), NSSet::setWithObjects({ns("x"), ns("y")})},
        {ns("[x]"), nullptr},
        {ns("x"), nullptr},
    });
}

TEST(FoundationValueConverters, NumbersStringsClassesAndSelectors) {
    // Only the leading number of a string is read, so "2.5kg" gives 2.5. A string with no number
    // gives 0, not nil, while an array gives nil.
    expectConversions(KDictionaryValueTypeNSNumber, {{ns("2.5kg"), ns(2.5)}, {ns("abc"), ns(0)}, {nsarray({}), nullptr}});
    expectConversions(KDictionaryValueTypeNSString, {{ns(42), ns("42")}, {ns(true), ns("1")}, {nsdict({}), nullptr}});
    // An unknown class name gives nil. A value that is not a string comes back unchanged.
    expectConversions(KDictionaryValueTypeClass, {
        {ns("NSMutableArray"), NSMutableArray::classObject()},
        {ns("NoSuchClass"), nullptr},
        {ns(5), ns(5)},
    });
    // A selector is returned wrapped in an NSValue, and a non-string input gives nil.
    auto selector = as<NSValue>(convert(ns("objectForKeyPath:"), KDictionaryValueTypeSEL));
    ASSERT_NE(selector, nullptr);
    EXPECT_EQ(selector->selectorValue().name(), "objectForKeyPath:");
    EXPECT_EQ(convert(nsarray({}), KDictionaryValueTypeSEL), nullptr);
}

class DateConverter : public VirtualTimeTest {
protected:
    // A fixed UTC default time zone makes date-only ISO 8601 strings parse to midnight UTC.
    void SetUp() override {
        VirtualTimeTest::SetUp();
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(ns("UTC")));
    }
};

TEST_F(DateConverter, NowNumbersAndISO8601) {
    const double now = PlatformClock::wallNow();
    // "now" is matched in any case and may carry a signed offset in seconds. "2014-05-13" is
    // midnight UTC, 1399939200, and adding 12 hours (43200 s) gives 1399982400 for the 12:00 case.
    // Trailing text after an ISO date gives nil.
    expectConversions(KDictionaryValueTypeNSDate, {
        {ns("NOW"), NSDate::dateWithTimeIntervalSince1970(now)},
        {ns("now"), NSDate::dateWithTimeIntervalSince1970(now)},
        {ns("now+90"), NSDate::dateWithTimeIntervalSince1970(now + 90)},
        {ns("Now-60"), NSDate::dateWithTimeIntervalSince1970(now - 60)},
        {ns(1400000000), NSDate::dateWithTimeIntervalSince1970(1'400'000'000)},
        {ns("1400000000"), NSDate::dateWithTimeIntervalSince1970(1'400'000'000)},
        {ns("2014-05-13T12:00:00Z"), NSDate::dateWithTimeIntervalSince1970(1'399'982'400)},
        {ns("2014-05-13"), NSDate::dateWithTimeIntervalSince1970(1'399'939'200)},
        {ns("2014-05-13T12:00:00 tomorrow"), nullptr},
        {ns("soon"), nullptr},
        {nsarray({}), nullptr},
        // Seconds that are no number give no date; huge ones still do.
        {ns("1.0e400"), nullptr},
        {ns("-1.0e400"), nullptr},
        {ns("NOW+1e400"), nullptr},
        {ns(INFINITY), nullptr},
        {ns(NAN), nullptr},
        {ns(1e300), NSDate::dateWithTimeIntervalSince1970(1e300)},
    });
}

TEST(FoundationValueConverters, TimeZones) {
    // The three keywords return the shared time-zone objects themselves, compared by pointer; the
    // mixed-case "System" is not a keyword and gives nil.
    EXPECT_EQ(convert(ns("system"), KDictionaryValueTypeNSTimeZone), NSTimeZone::systemTimeZone());
    EXPECT_EQ(convert(ns("default"), KDictionaryValueTypeNSTimeZone), NSTimeZone::defaultTimeZone());
    EXPECT_EQ(convert(ns("local"), KDictionaryValueTypeNSTimeZone), NSTimeZone::localTimeZone());
    // An abbreviation such as "CEST" resolves to a named zone, and a number is read as seconds
    // from GMT.
    expectConversions(KDictionaryValueTypeNSTimeZone, {
        {ns("Europe/Paris"), NSTimeZone::timeZoneWithName(ns("Europe/Paris"))},
        {ns("CEST"), NSTimeZone::timeZoneWithName(ns("Europe/Paris"))},
        {ns(3600), NSTimeZone::timeZoneForSecondsFromGMT(3600)},
        {ns("System"), nullptr},
        {nsdict({}), nullptr},
    });
}

TEST(FoundationValueConverters, URLs) {
    // A string with a scheme is read as a URL, and an absolute path becomes a file URL even when
    // it contains a space. Other text, an empty string and numbers give nil.
    expectConversions(KDictionaryValueTypeNSURL, {
        {ns("http://example.com/a?b=c"), NSURL::URLWithString(ns("http://example.com/a?b=c"))},
        {ns("/tmp/some file"), NSURL::fileURLWithPath(ns("/tmp/some file"))},
        {ns("not a url"), nullptr},
        {ns(""), nullptr},
        {ns(1), nullptr},
    });
}

TEST(FoundationValueConverters, ErrorsAndTheirDictionaries) {
    // The array form is [domain, code] with an optional third element for userInfo. Without it,
    // userInfo is nil.
    auto fromArray = as<NSError>(convert(nsarray({"org.example", 3}), KDictionaryValueTypeNSError));
    ASSERT_NE(fromArray, nullptr);
    EXPECT_EQ(fromArray->domain()->utf8(), "org.example");
    EXPECT_EQ(fromArray->code(), 3);
    EXPECT_EQ(fromArray->userInfo(), nullptr);
    // The code may be given as a string. A userInfo array is converted like any array to a
    // dictionary, keyed by index.
    auto withInfo = as<NSError>(convert(nsarray({"d", "7", nsarray({"x"})}), KDictionaryValueTypeNSError));
    EXPECT_TRUE(withInfo->userInfo()->isEqual(nsdict({{0, "x"}})));
    expectConversions(KDictionaryValueTypeNSError, {{nsarray({"d"}), nullptr}, {nsdict({{"code", 1}}), nullptr}, {ns("d"), nullptr}});

    auto error = NSError::errorWithDomain(ns("org.example"), 42, NSError::userInfoWithDescription(ns("Broken")));
    // The written dictionary carries the code and the localized description, and reading it back
    // gives an equal domain, code and userInfo.
    auto dictionary = dictionaryWithError(error);
    EXPECT_TRUE(dictionary->objectForKey("code")->isEqual(ns(42)));
    EXPECT_TRUE(dictionary->objectForKey("localizedDescription")->isEqual(ns("Broken")));
    auto back = errorWithNSDictionary(dictionary);
    EXPECT_TRUE(back->domain()->isEqual(error->domain()));
    EXPECT_EQ(back->code(), 42);
    EXPECT_TRUE(back->userInfo()->isEqual(error->userInfo()));
    // With no userInfo, the key is left out, but a localized description is still written.
    auto bare = dictionaryWithError(NSError::errorWithDomain(ns("d"), 1, nullptr));
    EXPECT_EQ(bare->objectForKey("userInfo"), nullptr);
    EXPECT_NE(bare->objectForKey("localizedDescription"), nullptr);
}

TEST(GeometryValueConverters, DictionariesAndArrays) {
    auto rect = [](float x, float y, float w, float h) { return NSValue::valueWithCGRect(CGRectMake(x, y, w, h)); };
    // Short keys take precedence: "x" over "originX" and "w" over "sizeWidth", so the first case
    // gives x 1 and width 10. Missing fields are 0, and numbers given as strings are read. A
    // nested [[x, y], [w, h]] or a flat array of four is accepted; any other shape gives nil.
    expectConversions(KDictionaryValueTypeCGRect, {
        {nsdict({{"x", 1}, {"originX", 5}, {"w", 10}, {"sizeWidth", 20}}), rect(1, 0, 10, 0)},
        {nsdict({{"originY", "2"}, {"sizeHeight", 4}}), rect(0, 2, 0, 4)},
        {nsdict({{"origin", nsdict({{"x", 1}, {"y", 2}})}, {"size", nsdict({{"w", 3}, {"h", 4}})}}), rect(1, 2, 3, 4)},
        {nsarray({nsarray({1, 2}), nsarray({3, 4})}), rect(1, 2, 3, 4)},
        {nsarray({1, 2, 3, 4}), rect(1, 2, 3, 4)},
        {nsarray({1, 2, 3}), nullptr},
        {nsarray({nsarray({1}), nsarray({3, 4})}), nullptr},
        {nsarray({1}), nullptr},
    });
    // "width" takes precedence over "w", so {width 3, w 9, h 2} gives 3 by 2. A missing height is
    // 0.
    expectConversions(KDictionaryValueTypeCGSize, {
        {nsdict({{"w", 3}}), NSValue::valueWithCGSize({3, 0})},
        {nsdict({{"width", 3}, {"w", 9}, {"h", 2}}), NSValue::valueWithCGSize({3, 2})},
        {nsarray({320, 50}), NSValue::valueWithCGSize({320, 50})},
        {nsarray({1}), nullptr},
    });
    // Only the first two elements of a longer array are used. A non-number "x" such as an empty
    // array reads as 0 rather than failing.
    expectConversions(KDictionaryValueTypeCGPoint, {
        {nsdict({{"x", 1.5}}), NSValue::valueWithCGPoint({1.5f, 0})},
        {nsarray({7, 8, 9}), NSValue::valueWithCGPoint({7, 8})},
        {nsarray({7}), nullptr},
        {nsdict({{"x", nsarray({})}}), NSValue::valueWithCGPoint({0, 0})},
    });
}

}  // namespace
