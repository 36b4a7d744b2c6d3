#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>

#include "Platform/Foundation/Foundation.h"

TEST(Number, EqualityIsByValueAcrossKinds) {
    EXPECT_TRUE(ns(1)->isEqual(ns(1.0)));
    EXPECT_TRUE(ns(1)->isEqual(ns(true)));
    EXPECT_EQ(ns(1)->hash(), ns(1.0)->hash());
    EXPECT_EQ(ns(1)->hash(), ns(true)->hash());
    EXPECT_FALSE(ns(1)->isEqual(ns(1.5)));
    EXPECT_FALSE(ns(1)->isEqual(ns("1")));
    EXPECT_EQ(ns(2)->compare(ns(2.5)), NSOrderedAscending);
    EXPECT_EQ(NSNumber::numberWithUnsignedLongLong(~0ULL)->compare(ns(-1)), NSOrderedDescending);
    // A dictionary finds the number under any kind of equal key.
    auto d = nsdict({{ns(1), "one"}});
    EXPECT_TRUE(d->objectForKey(ns(1.0))->isEqual(ns("one")));
}

TEST(Number, UnsignedValuesAboveTheSignedRangeKeepTheirValue) {
    auto largest = NSNumber::numberWithUnsignedLongLong(18446744073709551615ULL);
    auto lowest = NSNumber::numberWithUnsignedLongLong(9223372036854775808ULL);
    EXPECT_STREQ(largest->objCType(), "Q");
    EXPECT_EQ(largest->description()->utf8(), "18446744073709551615");
    EXPECT_EQ(largest->unsignedLongLongValue(), 18446744073709551615ULL);
    // As on the platform: its bits as a signed value, and the nearest double.
    EXPECT_EQ(largest->longLongValue(), -1);
    EXPECT_EQ(lowest->longLongValue(), INT64_MIN);
    EXPECT_EQ(largest->doubleValue(), 18446744073709551616.0);
    // Equality and order are exact, against signed integers and doubles alike; equal numbers hash alike.
    const std::tuple<Ref<NSNumber>, Ref<NSNumber>, NSComparisonResult> pairs[] = {
        {largest, ns(-1), NSOrderedDescending},
        {lowest, ns(INT64_MIN), NSOrderedDescending},
        {lowest, ns(INT64_MAX), NSOrderedDescending},
        {largest, lowest, NSOrderedDescending},
        {largest, ns(18446744073709551616.0), NSOrderedAscending},
        {ns(INT64_MAX), ns(9223372036854775808.0), NSOrderedAscending},
        {ns(INT64_MIN + 1), ns(-9223372036854775808.0), NSOrderedDescending},
        {lowest, ns(9223372036854775808.0), NSOrderedSame},
        {NSNumber::numberWithUnsignedLongLong(18446744073709549568ULL), ns(18446744073709549568.0), NSOrderedSame},
        {ns(INT64_MIN), ns(-9223372036854775808.0), NSOrderedSame},
    };
    for (const auto& [a, b, order] : pairs) {
        std::string what = a->description()->utf8() + " against " + b->description()->utf8();
        EXPECT_EQ(a->compare(b), order) << what;
        EXPECT_EQ(b->compare(a), static_cast<NSComparisonResult>(-order)) << what;
        EXPECT_EQ(a->isEqual(b), order == NSOrderedSame) << what;
        if (order == NSOrderedSame) EXPECT_EQ(a->hash(), b->hash()) << what;
    }
}

TEST(Number, KindsAndDescriptions) {
    EXPECT_TRUE(ns(true)->isBoolean());
    EXPECT_FALSE(ns(1)->isBoolean());
    EXPECT_STREQ(ns(2.5)->objCType(), "d");
    EXPECT_STREQ(ns(2.5f)->objCType(), "f");
    EXPECT_EQ(ns(true)->description()->utf8(), "1");
    EXPECT_EQ(ns(false)->description()->utf8(), "0");
    EXPECT_EQ(ns(-42)->description()->utf8(), "-42");
    EXPECT_EQ(ns(0.1)->description()->utf8(), "0.1");
    EXPECT_EQ(ns(1.0 / 3)->description()->utf8(), "0.3333333333333333");
    EXPECT_EQ(ns(3.0)->description()->utf8(), "3");
    EXPECT_EQ(ns(0.1f)->description()->utf8(), "0.1");
    EXPECT_EQ(ns(3.9)->intValue(), 3);
    EXPECT_EQ(ns(NAN)->longLongValue(), 0);
}

TEST(Values, DescriptionsUseThePlatformTexts) {
    EXPECT_EQ(NSNull::null()->description()->utf8(), "<null>");
    const std::pair<double, const char*> dates[] = {
        {1399975200, "2014-05-13 10:00:00 +0000"},
        {-0.5, "1969-12-31 23:59:59 +0000"},
        {64092211200, "4001-01-01 00:00:00 +0000"},
        {-62167219201, "-0001-12-31 23:59:59 +0000"},
        {1e300, "1e+300 seconds since 1970-01-01 00:00:00 +0000"},
        {-INFINITY, "-inf seconds since 1970-01-01 00:00:00 +0000"},
    };
    for (const auto& [seconds, text] : dates) {
        EXPECT_EQ(NSDate::dateWithTimeIntervalSince1970(seconds)->description()->utf8(), text);
    }
    for (double seconds : {9.2e18, -9.2e18, 9.3e18, DBL_MAX, -DBL_MAX, double(NAN)}) {
        EXPECT_FALSE(NSDate::dateWithTimeIntervalSince1970(seconds)->description()->utf8().empty()) << seconds;
    }
    const uint8_t bytes[] = {1, 2, 3, 4, 0xab};
    EXPECT_EQ(NSData::dataWithBytes(bytes, 5)->description()->utf8(), "<01020304 ab>");
    EXPECT_EQ(NSValue::valueWithCGRect(CGRectMake(0, 0, 320, 480.5f))->description()->utf8(),
              "NSRect: {{0, 0}, {320, 480.5}}");
    EXPECT_EQ(NSValue::valueWithRange({2, 3})->description()->utf8(), "NSRange: {2, 3}");
    auto error = NSError::errorWithDomain(ns("KTest"), 7, nullptr);
    EXPECT_EQ(error->description()->utf8(),
              "Error Domain=KTest Code=7 \"The operation couldn’t be completed. (KTest error 7.)\"");
}

TEST(Values, BoxedValuesCompareByContent) {
    auto a = NSValue::valueWithCGPoint({1, 2});
    EXPECT_TRUE(a->isEqual(NSValue::valueWithCGPoint({1, 2})));
    EXPECT_FALSE(a->isEqual(NSValue::valueWithCGPoint({1, 3})));
    EXPECT_FALSE(a->isEqual(NSValue::valueWithCGSize({1, 2})));
    EXPECT_EQ(a->CGPointValue(), CGPointMake(1, 2));
    EXPECT_EQ(a->CGRectValue(), CGRectZero);  // another type reads as zero
    EXPECT_STREQ(a->objCType(), "CGPoint");

    // A number is a value that boxes no structure: it reads as zero structures, keeps its own encoding,
    // and is equal to no boxed structure.
    Ref<NSValue> number = ns(0);
    EXPECT_TRUE(number->isKindOf<NSValue>());
    EXPECT_STREQ(number->objCType(), "q");
    EXPECT_EQ(number->CGPointValue(), CGPointZero);
    EXPECT_FALSE(number->isEqual(NSValue::valueWithCGPoint(CGPointZero)));
    EXPECT_FALSE(NSValue::valueWithCGPoint(CGPointZero)->isEqual(number));
}

TEST(Values, DatesAndData) {
    auto early = NSDate::dateWithTimeIntervalSince1970(100);
    auto late = early->dateByAddingTimeInterval(50);
    EXPECT_EQ(early->compare(late), NSOrderedAscending);
    EXPECT_EQ(late->timeIntervalSinceDate(early), 50);
    EXPECT_EQ(early->laterDate(late), late);
    EXPECT_TRUE(early->isEqual(NSDate::dateWithTimeIntervalSince1970(100)));
    EXPECT_DOUBLE_EQ(NSDate::dateWithTimeIntervalSinceReferenceDate(0)->timeIntervalSince1970(), 978307200.0);

    auto data = ns("hello")->dataUsingEncoding(NSUTF8StringEncoding);
    EXPECT_EQ(data->base64EncodedString()->utf8(), "aGVsbG8=");
    EXPECT_TRUE(NSData::dataWithBase64EncodedString(ns("aGVsbG8="))->isEqual(data));
    EXPECT_EQ(NSData::dataWithBase64EncodedString(ns("a*b=")), nullptr);
    auto mutableData = as<NSMutableData>(data->mutableCopy());
    mutableData->appendBytes("!", 1);
    EXPECT_EQ(mutableData->length(), 6u);
    EXPECT_EQ(data->length(), 5u);
}
