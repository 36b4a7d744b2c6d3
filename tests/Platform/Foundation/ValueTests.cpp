#include <gtest/gtest.h>

#include <cfloat>
#include <climits>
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
    // As a signed value, the largest one (never its bits, which would read as negative); as a double, the
    // nearest one.
    EXPECT_EQ(largest->longLongValue(), INT64_MAX);
    EXPECT_EQ(lowest->longLongValue(), INT64_MAX);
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

// Every integer accessor reads the number within its type's limits: past them, the nearest limit; NaN, 0;
// a floating value within them, truncated toward zero.
TEST(Number, IntegerAccessorsSaturateAtTheirTypesLimits) {
    struct Case {
        Ref<NSNumber> number;
        int asInt;
        unsigned asUnsigned;
        long long asLongLong;
        unsigned long long asUnsignedLongLong;
    };
    const Case cases[] = {
        {ns(1e308), INT_MAX, UINT_MAX, LLONG_MAX, ULLONG_MAX},
        {ns(-1e308), INT_MIN, 0, LLONG_MIN, 0},
        {ns(INFINITY), INT_MAX, UINT_MAX, LLONG_MAX, ULLONG_MAX},
        {ns(std::nan("")), 0, 0, 0, 0},
        {ns(3.9), 3, 3, 3, 3},
        {ns(-3.9), -3, 0, -3, 0},
        {ns(-0.5), 0, 0, 0, 0},
        {ns(2147483647.5), INT_MAX, 2147483647u, 2147483647, 2147483647},
        {ns(4294967299.0), INT_MAX, UINT_MAX, 4294967299, 4294967299},
        {ns(9.3e18), INT_MAX, UINT_MAX, LLONG_MAX, 9300000000000000000ULL},
        {ns(3e9f), INT_MAX, 3000000000u, 3000000000, 3000000000},
        {ns(4294967299LL), INT_MAX, UINT_MAX, 4294967299, 4294967299},
        {ns(-2147483649LL), INT_MIN, 0, -2147483649LL, 0},
        {ns(-1), -1, 0, -1, 0},
        {ns(INT64_MIN), INT_MIN, 0, INT64_MIN, 0},
        {NSNumber::numberWithUnsignedLongLong(ULLONG_MAX), INT_MAX, UINT_MAX, LLONG_MAX, ULLONG_MAX},
        {ns(true), 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number->description()->utf8());
        EXPECT_EQ(c.number->intValue(), c.asInt);
        EXPECT_EQ(c.number->unsignedIntValue(), c.asUnsigned);
        EXPECT_EQ(c.number->longLongValue(), c.asLongLong);
        EXPECT_EQ(c.number->unsignedLongLongValue(), c.asUnsignedLongLong);
        // NSInteger and NSUInteger are 64 bits wide here.
        EXPECT_EQ(c.number->integerValue(), c.asLongLong);
        EXPECT_EQ(c.number->unsignedIntegerValue(), c.asUnsignedLongLong);
    }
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
