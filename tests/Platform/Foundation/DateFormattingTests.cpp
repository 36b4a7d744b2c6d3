/*
 * Checks time zones, date formatters, ISO 8601 text, the scanner, index sets, UUIDs, URL validity
 * and synchronous URL fetching. Before each of its tests, the DateFormatting fixture sets the
 * default zone to UTC and the locale to en_US_POSIX, so formatted text and parsing without a zone
 * do not depend on the machine. Most dates are built from seconds since 1970, with 1'400'000'000
 * as the shared reference instant.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/Foundation.h"
#include "tests/support/TemporaryHome.h"
#include "tests/support/VirtualTime.h"

namespace {

class DateFormatting : public VirtualTimeTest {
protected:
    void SetUp() override {
        // Zone-less patterns and ISO text without an offset resolve through this default zone,
        // which is why those cases expect UTC.
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(ns("UTC")));
        NSLocale::setCurrentLocale(NSLocale::localeWithLocaleIdentifier(ns("en_US_POSIX")));
    }
};

TEST_F(DateFormatting, TimeZonesByNameAbbreviationAndOffset) {
    EXPECT_EQ(NSTimeZone::timeZoneWithName(ns("Europe/Paris"))->name()->utf8(), "Europe/Paris");
    EXPECT_EQ(NSTimeZone::timeZoneWithName(ns("Mars/Olympus")), nullptr);
    // A name not found as a zone, "System" included, gives nullptr rather than a fallback zone.
    EXPECT_EQ(NSTimeZone::timeZoneWithName(ns("System")), nullptr);
    EXPECT_EQ(NSTimeZone::timeZoneWithAbbreviation(ns("CET"))->name()->utf8(), "Europe/Paris");
    EXPECT_EQ(NSTimeZone::timeZoneWithAbbreviation(ns("XYZ")), nullptr);

    auto plusOne = NSTimeZone::timeZoneForSecondsFromGMT(3600);
    EXPECT_EQ(plusOne->name()->utf8(), "GMT+0100");
    EXPECT_EQ(plusOne->secondsFromGMT(), 3600);
    // -5400 seconds is an hour and a half behind GMT, so the name is GMT-0130.
    EXPECT_EQ(NSTimeZone::timeZoneForSecondsFromGMT(-5400)->name()->utf8(), "GMT-0130");

    // Paris is one hour ahead in January and two in July.
    auto paris = NSTimeZone::timeZoneWithName(ns("Europe/Paris"));
    // The offset is looked up for the given instant, so one zone gives 3600 for the January
    // instant and 7200 for the July one.
    EXPECT_EQ(paris->secondsFromGMTForDate(NSDate::dateWithTimeIntervalSince1970(1'388'534'400)), 3600);
    EXPECT_EQ(paris->secondsFromGMTForDate(NSDate::dateWithTimeIntervalSince1970(1'404'172'800)), 7200);
}

TEST_F(DateFormatting, SharedZonesAndTheLiveLocalZone) {
    EXPECT_EQ(NSTimeZone::systemTimeZone(), NSTimeZone::systemTimeZone());
    auto local = NSTimeZone::localTimeZone();
    EXPECT_EQ(local->name()->utf8(), "UTC");
    NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(ns("Asia/Tokyo")));
    // The object localTimeZone returned under UTC follows a later change of the default zone,
    // reporting Tokyo and +9 hours, and it is the same object that localTimeZone returns again.
    EXPECT_EQ(local->name()->utf8(), "Asia/Tokyo");
    EXPECT_EQ(local->secondsFromGMT(), 9 * 3600);
    EXPECT_EQ(local, NSTimeZone::localTimeZone());
}

TEST_F(DateFormatting, FormatterWritesAndReadsItsPattern) {
    auto formatter = NSDateFormatter::formatter();
    formatter->setDateFormat(ns("MMM d, yyyy HH:mm"));
    auto date = NSDate::dateWithTimeIntervalSince1970(1'400'000'000);  // 2014-05-13 16:53:20 UTC
    EXPECT_EQ(formatter->stringFromDate(date)->utf8(), "May 13, 2014 16:53");
    formatter->setTimeZone(NSTimeZone::timeZoneWithName(ns("Asia/Tokyo")));
    // Tokyo is nine hours ahead, so 16:53 UTC becomes 01:53 on the next day, May 14.
    EXPECT_EQ(formatter->stringFromDate(date)->utf8(), "May 14, 2014 01:53");

    formatter->setDateFormat(ns("yyyy-MM-dd'T'HH:mm:ssZ"));
    // With the zone cleared, the offset in the text decides the instant: 18:53:20+0200 is the same
    // 16:53:20 UTC.
    formatter->setTimeZone(nullptr);
    EXPECT_DOUBLE_EQ(formatter->dateFromString(ns("2014-05-13T16:53:20+0000"))->timeIntervalSince1970(), 1'400'000'000);
    EXPECT_DOUBLE_EQ(formatter->dateFromString(ns("2014-05-13T18:53:20+0200"))->timeIntervalSince1970(), 1'400'000'000);
    // The pattern's Z requires an offset and the whole string must be used, so a missing offset
    // and trailing text both give nullptr.
    EXPECT_EQ(formatter->dateFromString(ns("2014-05-13T16:53:20")), nullptr);
    EXPECT_EQ(formatter->dateFromString(ns("2014-05-13T16:53:20+0000 and more")), nullptr);
    formatter->setDateFormat(ns("E"));
    EXPECT_EQ(formatter->stringFromDate(date)->utf8(), "Tue");
}

TEST_F(DateFormatting, StrictISO8601Parsing) {
    auto parser = ISO8601DateFormatter::formatter();
    parser->setParsesStrictly(true);
    struct Case {
        const char* text;
        double expected;  // -1: rejected
    };
    // Extended and basic forms, offsets with or without a colon or minutes, fractions and missing
    // seconds are accepted: 16:53Z drops the 20 seconds, giving 1'399'999'980, and a date alone is
    // midnight UTC, 60'800 seconds (16:53:20) before the reference. A single-digit month, 30
    // February, hour 24, extra text, a leading space, a lowercase t or z, other formats and empty
    // text are refused.
    const Case cases[] = {
        {"2014-05-13T16:53:20Z", 1'400'000'000},
        {"2014-05-13T18:53:20+02:00", 1'400'000'000},
        {"2014-05-13T18:53:20+0200", 1'400'000'000},
        {"2014-05-13T14:53:20-02", 1'400'000'000},
        {"20140513T165320Z", 1'400'000'000},
        {"2014-05-13T16:53:20.5Z", 1'400'000'000.5},
        {"2014-05-13T16:53Z", 1'399'999'980},
        {"2014-05-13T16:53:20", 1'400'000'000},  // no zone: the default zone (UTC here)
        {"2014-05-13", 1'399'939'200},
        {"2014-5-13T16:53:20Z", -1},
        {"2014-02-30T00:00:00Z", -1},
        {"2014-05-13T24:00:00Z", -1},
        {"2014-05-13T16:53:20Zjunk", -1},
        {" 2014-05-13T16:53:20Z", -1},
        {"2014-05-13t16:53:20z", -1},
        {"May 13, 2014", -1},
        {"", -1},
    };
    for (const Case& c : cases) {
        Ref<NSDate> date = parser->dateFromString(ns(c.text));
        if (c.expected < 0) {
            EXPECT_EQ(date, nullptr) << c.text;
        } else {
            ASSERT_NE(date, nullptr) << c.text;
            EXPECT_DOUBLE_EQ(date->timeIntervalSince1970(), c.expected) << c.text;
        }
    }
    parser->setParsesStrictly(false);
    // Without strict parsing, surrounding spaces and a lowercase t and z are accepted.
    EXPECT_NE(parser->dateFromString(ns(" 2014-05-13t16:53:20z ")), nullptr);
}

TEST_F(DateFormatting, ISO8601TextInAZone) {
    auto formatter = ISO8601DateFormatter::formatter();
    auto date = NSDate::dateWithTimeIntervalSince1970(1'400'000'000);
    EXPECT_EQ(formatter->stringFromDate(date)->utf8(), "2014-05-13T16:53:20Z");
    auto text = formatter->stringFromDateInTimeZone(date, NSTimeZone::timeZoneWithName(ns("Europe/Paris")));
    EXPECT_EQ(text->utf8(), "2014-05-13T18:53:20+02:00");
    // -16200 seconds is -04:30, so 16:53:20 UTC is written as 12:23:20 with that offset.
    EXPECT_EQ(formatter->stringFromDateInTimeZone(date, NSTimeZone::timeZoneForSecondsFromGMT(-16200))->utf8(),
              "2014-05-13T12:23:20-04:30");
    formatter->setParsesStrictly(true);
    EXPECT_TRUE(formatter->dateFromString(text)->isEqualToDate(date));
    // -86400 is one day before 1970, midnight of 31 December 1969.
    EXPECT_EQ(formatter->stringFromDate(NSDate::dateWithTimeIntervalSince1970(-86400))->utf8(), "1969-12-31T00:00:00Z");
    // A date beyond any calendar text has none.
    EXPECT_EQ(formatter->stringFromDate(NSDate::dateWithTimeIntervalSince1970(1e300)), nullptr);
}

TEST(Scanner, HexadecimalIntegers) {
    struct Case {
        const char* text;
        bool ok;
        unsigned value;
    };
    // An optional 0x or 0X and leading spaces are skipped, and reading stops at the first non-hex
    // character; nine digits overflow 32 bits, yet the scan still succeeds with 0xFFFFFFFF.
    const Case cases[] = {
        {"0x000000FF", true, 0xFF}, {"0X00ff", true, 0xFF}, {"  ff00", true, 0xFF00},
        {"1234567G", true, 0x1234567}, {"G1234567", false, 0}, {"0x", false, 0},
        {"123456789", true, 0xFFFFFFFF},  // overflow
    };
    for (const Case& c : cases) {
        unsigned value = 0;
        auto scanner = NSScanner::scannerWithString(ns(c.text));
        EXPECT_EQ(scanner->scanHexInt(&value), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(value, c.value) << c.text;
        } else {
            // A failed scan, a bare 0x included, leaves the location at 0, so nothing is consumed.
            EXPECT_EQ(scanner->scanLocation(), 0u) << c.text;
        }
    }
}

TEST(Scanner, NumbersAndLiterals) {
    auto scanner = NSScanner::scannerWithString(ns("{1.5, -2e1} é 7"));
    float x = 0, y = 0;
    int n = 0;
    // A float scan does not skip the brace, so it fails until "{" has been taken.
    EXPECT_FALSE(scanner->scanFloat(&x));
    EXPECT_TRUE(scanner->scanString(ns("{"), nullptr));
    EXPECT_TRUE(scanner->scanFloat(&x));
    EXPECT_TRUE(scanner->scanString(ns(","), nullptr));
    EXPECT_TRUE(scanner->scanFloat(&y));
    EXPECT_FLOAT_EQ(x, 1.5f);
    EXPECT_FLOAT_EQ(y, -20.f);
    EXPECT_TRUE(scanner->scanString(ns("}"), nullptr));
    EXPECT_EQ(scanner->scanLocation(), 11u);
    // Location 11 is just after "}"; past the space the next character is é, so no integer is
    // read, and the location is moved to 13, beyond it.
    EXPECT_FALSE(scanner->scanInt(&n));
    scanner->setScanLocation(13);
    EXPECT_TRUE(scanner->scanInt(&n));
    EXPECT_EQ(n, 7);
    EXPECT_TRUE(scanner->isAtEnd());
}

TEST(IndexSetAndUUID, Basics) {
    auto set = NSMutableIndexSet::indexSet();
    set->addIndex(32);
    // The range starting at 3 with length 2 adds indexes 3 and 4.
    set->addIndexesInRange(NSMakeRange(3, 2));
    EXPECT_EQ(set->description()->utf8(), "(3 4 32)");
    EXPECT_EQ(set->firstIndex(), 3u);
    EXPECT_EQ(set->lastIndex(), 32u);
    EXPECT_TRUE(set->isEqual(set->copy()));
    EXPECT_EQ(NSIndexSet::indexSet()->firstIndex(), NSUInteger(NSNotFound));

    auto a = NSUUID::UUID(), b = NSUUID::UUID();
    std::string text = a->UUIDString()->utf8();
    EXPECT_EQ(text.size(), 36u);
    // UUID text is 36 characters of uppercase hex digits and hyphens, and the lowercase form
    // parses back to an equal UUID.
    EXPECT_EQ(text.find_first_not_of("0123456789ABCDEF-"), std::string::npos);
    EXPECT_EQ(text[8], '-');
    EXPECT_FALSE(a->isEqual(b));
    EXPECT_TRUE(NSUUID::UUIDWithUUIDString(a->UUIDString()->lowercaseString())->isEqual(a));
    EXPECT_EQ(NSUUID::UUIDWithUUIDString(ns("not a uuid")), nullptr);
}

TEST(URLValidity, EscapesAndFragments) {
    // An escape must be % with two hex digits, and at most one # may appear; each of the three
    // URLs that follow breaks one of these rules and gives nullptr.
    EXPECT_NE(NSURL::URLWithString(ns("http://a.b/%20x?q=%3D#frag")), nullptr);
    EXPECT_EQ(NSURL::URLWithString(ns("http://a.b/100%")), nullptr);
    EXPECT_EQ(NSURL::URLWithString(ns("http://a.b/%zz")), nullptr);
    EXPECT_EQ(NSURL::URLWithString(ns("http://a.b/#one#two")), nullptr);
}

TEST(URLFetch, ReadsFileURLsAndLeavesTheNetworkToItsHandler) {
    TestEnvironment environment;
    setURLFetchNetworkHandler(nullptr);  // no network: the HTTP client's handler is not asked
    std::string path = environment.home().root() + "/url-fetch.txt";
    ASSERT_TRUE(ns("contents")->writeToFile(ns(path), true, NSUTF8StringEncoding));
    auto data = fetchURLSynchronously(NSURL::fileURLWithPath(ns(path)));
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->view(), "contents");

    Ref<NSError> error;
    EXPECT_EQ(fetchURLSynchronously(NSURL::fileURLWithPath(ns(path + ".missing")), &error), nullptr);
    EXPECT_NE(error, nullptr);
    error = nullptr;
    auto remote = NSURL::URLWithString(ns("http://example.com/x"));
    // With no network handler, an http URL fails with an NSURLErrorDomain error.
    EXPECT_EQ(fetchURLSynchronously(remote, &error), nullptr);
    EXPECT_EQ(error->domain()->utf8(), "NSURLErrorDomain");

    // This handler answers with the URL's host as bytes, so the fetch returns example.com;
    // clearing it brings the failure back.
    setURLFetchNetworkHandler([](const Ref<NSURL>& url, Ref<NSError>*) {
        return NSData::dataWithBytes(url->host()->UTF8String(), url->host()->utf8().size());
    });
    EXPECT_EQ(fetchURLSynchronously(remote)->view(), "example.com");
    setURLFetchNetworkHandler(nullptr);
    EXPECT_EQ(fetchURLSynchronously(remote), nullptr);
}

}  // namespace
