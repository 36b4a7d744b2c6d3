#include <gtest/gtest.h>

#include "Platform/Foundation/Foundation.h"

TEST(String, LengthsAndIndicesCountUTF16Units) {
    auto text = ns("a\u00e9\U0001F600b");  // a, e-acute, an emoji (a surrogate pair), b
    EXPECT_EQ(text->length(), 5u);
    EXPECT_EQ(text->characterAtIndex(1), u'\u00e9');
    EXPECT_EQ(text->characterAtIndex(2), 0xD83D);
    EXPECT_EQ(text->substringFromIndex(2)->utf8(), "\U0001F600b");
    EXPECT_EQ(text->substringWithRange({1, 1})->utf8(), "\u00e9");
    EXPECT_EQ(text->rangeOfString("b").location, 4u);
    EXPECT_THROW(text->substringFromIndex(6), NSException);
    EXPECT_THROW(text->characterAtIndex(5), NSException);
}

TEST(String, InvalidUTF8GivesNil) {
    EXPECT_EQ(NSString::stringWithUTF8String(std::string_view("\xC3\x28", 2)), nullptr);
    EXPECT_EQ(NSString::stringWithUTF8String(static_cast<const char*>(nullptr)), nullptr);
    EXPECT_TRUE(NSString::stringWithUTF8String("\xEF\xBF\xBD"));  // U+FFFD is valid text
}

TEST(String, NumberReadingFollowsThePlatform) {
    struct Case {
        const char* text;
        int intValue;
        double doubleValue;
        bool boolValue;
    };
    const Case cases[] = {
        {"07", 7, 7, true},          {"  -12abc", -12, -12, true}, {"abc", 0, 0, false},
        {"3.75", 3, 3.75, true},     {"+5", 5, 5, true},           {"", 0, 0, false},
        {"YES", 0, 0, true},         {"no", 0, 0, false},          {"true", 0, 0, true},
        {"0", 0, 0, false},          {"-0.5e1", 0, -5, false},     {"00009", 9, 9, true},
        {"99999999999", INT_MAX, 99999999999.0, true},
    };
    for (const Case& c : cases) {
        auto s = ns(c.text);
        EXPECT_EQ(s->intValue(), c.intValue) << c.text;
        EXPECT_DOUBLE_EQ(s->doubleValue(), c.doubleValue) << c.text;
        EXPECT_EQ(s->boolValue(), c.boolValue) << c.text;
    }
    EXPECT_EQ(ns("99999999999")->longLongValue(), 99999999999LL);
}

TEST(String, FormatsTakeObjectsAndPrintfConversions) {
    Id nothing;
    EXPECT_EQ(NSString::stringWithFormat("%@ and %@", ns("text"), nothing)->utf8(), "text and (null)");
    EXPECT_EQ(NSString::stringWithFormat("%d|%ld|%u|%5.2f|%s|%c|%x|%02x|%%", -3, 40L, 7u, 3.14159, "c-text", 'z', 255,
                                         5)
                  ->utf8(),
              "-3|40|7| 3.14|c-text|z|ff|05|%");
    EXPECT_EQ(NSString::stringWithFormat("%@", ns(true))->utf8(), "1");
    EXPECT_EQ(NSString::stringWithFormat("/%@/%s", ns("KAFLog"), SEL("logLevel"))->utf8(), "/KAFLog/logLevel");
    EXPECT_EQ(NSString::stringWithFormat("%2$@ %1$@", ns("world"), ns("hello"))->utf8(), "hello world");
    // Missing arguments print as nil instead of reading garbage.
    EXPECT_EQ(NSString::stringWithFormat("%@ %d")->utf8(), "(null) 0");
    EXPECT_EQ(NSString::stringWithFormat(ns("%@!"), ns("ok"))->utf8(), "ok!");
}

TEST(String, SplittingJoiningAndReplacing) {
    auto parts = ns("a.b..c")->componentsSeparatedByString(".");
    EXPECT_EQ(parts->count(), 4u);
    EXPECT_EQ(parts->componentsJoinedByString("-")->utf8(), "a-b--c");
    EXPECT_EQ(ns("abc")->componentsSeparatedByString(".")->count(), 1u);
    EXPECT_EQ(ns("a-b-a")->stringByReplacingOccurrencesOfString(ns("a"), ns("xy"))->utf8(), "xy-b-xy");
    EXPECT_EQ(ns("  hi \n")->stringByTrimmingCharactersInSet(NSCharacterSet::whitespaceAndNewlineCharacterSet())->utf8(),
              "hi");
    EXPECT_EQ(ns("Hello World")->lowercaseString()->utf8(), "hello world");
    EXPECT_EQ(ns("hello wORLD")->capitalizedString()->utf8(), "Hello World");
    EXPECT_EQ(ns("abc")->compare(ns("abd")), NSOrderedAscending);
    EXPECT_EQ(ns("ABC")->caseInsensitiveCompare(ns("abc")), NSOrderedSame);
    EXPECT_EQ(ns("1.10")->compare(ns("1.9"), NSNumericSearch), NSOrderedDescending);
}

TEST(String, PathOperations) {
    auto path = ns("/var/data/file.tar.gz");
    EXPECT_EQ(path->lastPathComponent()->utf8(), "file.tar.gz");
    EXPECT_EQ(path->pathExtension()->utf8(), "gz");
    EXPECT_EQ(path->stringByDeletingPathExtension()->utf8(), "/var/data/file.tar");
    EXPECT_EQ(path->stringByDeletingLastPathComponent()->utf8(), "/var/data");
    EXPECT_EQ(ns("/var/")->stringByAppendingPathComponent("x")->utf8(), "/var/x");
    EXPECT_EQ(ns("/")->stringByAppendingPathComponent("x")->utf8(), "/x");
    EXPECT_EQ(ns("/a/b")->pathComponents()->componentsJoinedByString("|")->utf8(), "/|a|b");
    EXPECT_EQ(ns(".hidden")->pathExtension()->utf8(), "");
}

TEST(String, EncodingsRoundTrip) {
    auto text = ns("h\u00e9llo \U0001F600");
    const NSStringEncoding encodings[] = {NSUTF8StringEncoding,           NSUTF16StringEncoding,
                                          NSUTF16BigEndianStringEncoding, NSUTF16LittleEndianStringEncoding,
                                          NSUTF32StringEncoding,          NSUTF32BigEndianStringEncoding,
                                          NSUTF32LittleEndianStringEncoding};
    for (NSStringEncoding encoding : encodings) {
        auto data = text->dataUsingEncoding(encoding);
        ASSERT_TRUE(data) << encoding;
        EXPECT_TRUE(NSString::stringWithData(data, encoding)->isEqual(text)) << encoding;
    }
    EXPECT_EQ(text->dataUsingEncoding(NSASCIIStringEncoding), nullptr);
    EXPECT_EQ(ns("caf\u00e9")->dataUsingEncoding(NSISOLatin1StringEncoding)->length(), 4u);
}

TEST(String, MutableStringsChangeInPlaceAndCopyToImmutable) {
    auto text = NSMutableString::stringWithUTF8String("abc");
    auto hashBefore = text->hash();
    text->appendString("def");
    text->appendFormat("%d", 42);
    text->deleteCharactersInRange({0, 1});
    text->insertStringAtIndex(ns("X"), 0);
    EXPECT_EQ(text->utf8(), "Xbcdef42");
    EXPECT_NE(text->hash(), hashBefore);
    Id frozen = text->copy();
    EXPECT_FALSE(frozen->isKindOf<NSMutableString>());
    EXPECT_TRUE(frozen->isEqual(text));
    EXPECT_EQ(text->replaceOccurrencesOfString(ns("X"), ns("")), 1u);
    EXPECT_FALSE(frozen->isEqual(text));
    EXPECT_TRUE(ns("abc")->mutableCopy()->isKindOf<NSMutableString>());
}
