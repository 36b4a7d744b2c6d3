/*
 * Covers three utilities: comparison of KSoftwareVersionString values, phrases from
 * KRelativeDateFormatter, and KCache eviction through its delegate and memory warnings. Version
 * strings compare their dot-separated components as integers, with missing components counting as
 * zero, and reading stops at fixed bounds on length and on the number of components. The date
 * tests run on VirtualTimeTest's virtual clock, and SetUp sets UTC and en_US_POSIX so the phrases
 * come out the same on every machine. The cache tests post the memory-warning notification to the
 * default centre, then check what survives, what the delegate hears, and that a destroyed cache
 * leaves the centre.
 */
#include <gtest/gtest.h>

#include "Kestrel/Misc/KCache.h"
#include "Kestrel/Misc/KException.h"
#include "Kestrel/Misc/KRelativeDateFormatter.h"
#include "Kestrel/Misc/KSoftwareVersionString.h"
#include "Platform/UIKit/UIApplication.h"
#include "tests/support/VirtualTime.h"

namespace {

Ref<KSoftwareVersionString> version(const char* text) { return KSoftwareVersionString::versionStringWithString(ns(text)); }

TEST(SoftwareVersionString, ComparesComponentsAsIntegers) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    // Each pair is also checked the other way round in the loop, so expected must flip sign.
    // Trailing and leading zeros do not change the value (1.2 = 1.2.0, 1.07 = 1.7), a non-numeric
    // component counts as 0, and 1.2 < 1.10 because 2 < 10 as integers.
    const Case cases[] = {
        {"1.2", "1.2.0", 0}, {"1.2.10", "1.2.9", 1}, {"2", "1.9.9", 1}, {"1.a", "1.0", 0},
        {"1.07", "1.7", 0},  {"1.2", "1.10", -1},    {"", "0.0", 0},    {"3.0.1", "3", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(version(c.a)->compare(version(c.b)), c.expected) << c.a << " vs " << c.b;
        EXPECT_EQ(version(c.b)->compare(version(c.a)), -c.expected) << c.b << " vs " << c.a;
    }
    auto a = version("1.2"), b = version("1.2.0");
    EXPECT_TRUE(a->isEqual(b));
    EXPECT_EQ(a->hash(), b->hash());
    // For equal versions, lessVersionString and greaterVersionString both return the receiver.
    EXPECT_EQ(a->lessVersionString(b), a);
    EXPECT_EQ(a->greaterVersionString(b), a);
    EXPECT_EQ(version("1")->greaterVersionString(version("1.1"))->string()->utf8(), "1.1");
    EXPECT_NE(a->description()->utf8().find("[1.2]"), std::string::npos);
}

// A version text from outside is read only within its bounds: what lies past them does not count.
TEST(SoftwareVersionString, ReadsOnlyTheBoundedStartOfALongText) {
    std::string huge = "1";
    // A million .0 components followed by .1: the .1 lies past the bounds, so the whole text
    // compares and hashes equal to "1".
    for (int i = 0; i < 1'000'000; ++i) huge += ".0";
    huge += ".1";
    auto big = KSoftwareVersionString::versionStringWithString(ns(huge));
    EXPECT_EQ(big->compare(version("1")), 0);
    EXPECT_EQ(big->hash(), version("1")->hash());
    EXPECT_EQ(big->string()->utf8().size(), huge.size());  // the text is kept as given

    std::string parts = "1";
    // parts has exactly KSoftwareVersionStringMaximumComponents components, so a .5 after them is
    // ignored. Dropping one .0 and adding .5 puts it within the last allowed component, which
    // makes the version greater than 1.
    for (size_t i = 1; i < KSoftwareVersionStringMaximumComponents; ++i) parts += ".0";
    EXPECT_EQ(version((parts + ".5").c_str())->compare(version("1")), 0);
    EXPECT_EQ(version((parts.substr(0, parts.size() - 2) + ".5").c_str())->compare(version("1")), 1);
    // A component of KSoftwareVersionStringMaximumLength zeros pushes the trailing 7 past the
    // length bound, so only 2 counts.
    std::string padded = "2." + std::string(KSoftwareVersionStringMaximumLength, '0');
    EXPECT_EQ(version((padded + "7").c_str())->compare(version("2")), 0);
}

class RelativeDates : public VirtualTimeTest {
protected:
    void SetUp() override {
        VirtualTimeTest::SetUp();
        // A fixed time zone and locale keep month names, weekday abbreviations and day boundaries
        // the same on every machine.
        NSTimeZone::setDefaultTimeZone(NSTimeZone::timeZoneWithName(ns("UTC")));
        NSLocale::setCurrentLocale(NSLocale::localeWithLocaleIdentifier(ns("en_US_POSIX")));
    }
    Ref<KRelativeDateFormatter> formatter = KRelativeDateFormatter::formatter();
};

TEST_F(RelativeDates, PhrasesForDatesBeforeNow) {
    // Now is 2014-05-13 16:53:20 UTC, a Tuesday.
    const std::pair<double, const char*> cases[] = {
        {0, "a moment ago"},         {90, "a moment ago"},      {150, "2 minutes ago"},
        {3599, "59 minutes ago"},    {3 * 3600, "3 hours ago"}, {3600, "an hour ago"},
        {30 * 3600, "yesterday"},    {3 * 86400, "Sat"},        {10 * 86400, "May 3, 2014"},
        {-3600, "May 13, 2014"},
    };
    // Up to a minute and a half reads as a moment ago, and minutes round down (150 s gives 2
    // minutes, 3599 s gives 59). Thirty hours back reads yesterday, three days back the weekday,
    // and ten days back the full date. A future date (negative ago) also falls back to the full
    // date.
    for (const auto& [ago, phrase] : cases) {
        EXPECT_EQ(formatter->relativeStringForDate(NSDate::dateWithTimeIntervalSinceNow(-ago))->utf8(), phrase) << ago;
    }
}

TEST_F(RelativeDates, PhrasesForTheDistanceBetweenDates) {
    // Distances are in seconds from earlier to later: 8 days reads a week, 15 days 2 weeks and 29
    // days a month. 1e308 seconds is far beyond a long, so the count is clamped to its largest
    // value.
    const std::pair<double, const char*> cases[] = {
        {0, "less than a minute"}, {59, "less than a minute"}, {600, "less than an hour"},
        {3600, "an hour"},         {5 * 3600, "5 hours"},      {5 * 86400, "5 days"},
        {8 * 86400, "a week"},     {15 * 86400, "2 weeks"},    {29 * 86400, "a month"},
        {365 * 86400, "a year"},   {800 * 86400, "2 years"},
        // Past the count a long holds, the count stops at the largest one.
        {1e308, "9223372036854775807 years"},
    };
    auto earlier = NSDate::date();
    for (const auto& [distance, phrase] : cases) {
        auto later = earlier->dateByAddingTimeInterval(distance);
        EXPECT_EQ(formatter->relativeDifferenceStringBetweenDateAndDate(earlier, later)->utf8(), phrase) << distance;
    }
    // Two dates so far apart that their distance is infinite read as years too.
    EXPECT_EQ(formatter
                  ->relativeDifferenceStringBetweenDateAndDate(NSDate::dateWithTimeIntervalSince1970(-1.7e308),
                                                               NSDate::dateWithTimeIntervalSince1970(1.7e308))
                  ->utf8(),
              "9223372036854775807 years");
    try {
        // When the later date is given first, the call is refused with an invalid-argument
        // exception that names both parameters.
        formatter->relativeDifferenceStringBetweenDateAndDate(earlier->dateByAddingTimeInterval(1), earlier);
        FAIL() << "no exception";
    } catch (const KInvalidArgumentException& e) {
        EXPECT_NE(e.reasonText().find("earlierDate & laterDate"), std::string::npos);
    }
}

// Refuses eviction only for the key "keep", and records each completed eviction as key=value.
class Vetoing : public KCacheDelegate {
public:
    bool cacheShouldEvictObjectForKey(const Ref<KCache>&, const Id&, const Id& key) override {
        return !as<NSString>(key)->isEqualToString("keep");
    }
    void cacheDidEvictObjectForKey(const Ref<KCache>&, const Id& object, const Id& key) override {
        evicted.push_back(as<NSString>(key)->utf8() + "=" + as<NSString>(object)->utf8());
    }
    std::vector<std::string> evicted;
};

TEST(Cache, DelegateDecidesEachEviction) {
    auto cache = KCache::cache();
    cache->setName(ns("KCacheTests_entries"));
    auto delegate = std::make_shared<Vetoing>();
    cache->setDelegate(delegate);
    cache->setObjectForKey(ns("1"), ns("keep"));
    cache->setObjectForKey(ns("2"), ns("drop"));
    cache->setObjectForKey(ns("3"), ns("other"));

    // Even an explicit remove asks the delegate, so the "keep" entry survives removeObjectForKey.
    cache->removeObjectForKey(ns("keep"));
    EXPECT_TRUE(cache->objectForKey(ns("keep"))->isEqual(ns("1")));
    NSNotificationCenter::defaultCenter()->postNotificationName(UIApplicationDidReceiveMemoryWarningNotification,
                                                                nullptr, nullptr);
    // The memory warning evicts the other two entries, and the test expects them reported in the
    // order they were inserted.
    EXPECT_EQ(cache->dictionaryCache()->count(), 1u);
    EXPECT_EQ(delegate->evicted, (std::vector<std::string>{"drop=2", "other=3"}));
}

TEST(Cache, EmptiesOnAMemoryWarningWithoutADelegate) {
    auto cache = KCache::cache();
    cache->setObjectForKey(ns("v"), ns("k"));
    NSNotificationCenter::defaultCenter()->postNotificationName(UIApplicationDidReceiveMemoryWarningNotification,
                                                                nullptr, nullptr);
    EXPECT_EQ(cache->dictionaryCache()->count(), 0u);
    // Without a delegate, removeObjectForKey removes the entry with nobody to refuse it.
    cache->setObjectForKey(ns("v"), ns("k"));
    cache->removeObjectForKey(ns("k"));
    EXPECT_EQ(cache->objectForKey(ns("k")), nullptr);

    // A destroyed cache has left the centre itself, before any post could drop its registration.
    const Ref<NSNotificationCenter>& center = NSNotificationCenter::defaultCenter();
    // Comparing observerCount before and after shows one registration per cache, and the weak
    // reference confirms the cache is gone before the count is checked again.
    size_t before = center->observerCount();
    auto other = KCache::cache();
    EXPECT_EQ(center->observerCount(), before + 1);
    Weak<KCache> weak = other;
    other.reset();
    EXPECT_TRUE(weak.expired());
    EXPECT_EQ(center->observerCount(), before);
}

}  // namespace
