#include <gtest/gtest.h>

#include <cmath>

#include "Platform/Foundation/Foundation.h"

namespace {
Ref<NSData> bytes(std::string_view text) { return NSData::dataWithBytes(text.data(), text.size()); }

Ref<NSDictionary> sample() {
    const uint8_t raw[] = {0, 1, 2, 255};
    return nsdict({{"flag", true},
                   {"count", -42},
                   {"ratio", 0.25},
                   {"name", "K\u00e9strel"},
                   // Whole seconds: the XML form writes dates to the second, as the platform's does.
                   {"when", NSDate::dateWithTimeIntervalSince1970(1399975200)},
                   {"blob", NSData::dataWithBytes(raw, 4)},
                   {"list", nsarray({1, "two", nsdict({})})}});
}
}  // namespace

TEST(PropertyList, BothFormatsRoundTripAndKeepKindsApart) {
    for (NSPropertyListFormat format : {NSPropertyListXMLFormat_v1_0, NSPropertyListBinaryFormat_v1_0}) {
        Ref<NSError> error;
        auto data = NSPropertyListSerialization::dataWithPropertyList(sample(), format, &error);
        ASSERT_TRUE(data) << error->description()->utf8();
        NSPropertyListFormat found{};
        Id back = NSPropertyListSerialization::propertyListWithData(data, NSPropertyListImmutable, &found, &error);
        ASSERT_TRUE(back);
        EXPECT_EQ(found, format);
        EXPECT_TRUE(back->isEqual(sample())) << back->description()->utf8();
        auto d = as<NSDictionary>(back);
        EXPECT_TRUE(as<NSNumber>(d->objectForKey("flag"))->isBoolean());
        EXPECT_FALSE(as<NSNumber>(d->objectForKey("count"))->isBoolean());
        EXPECT_TRUE(as<NSNumber>(d->objectForKey("ratio"))->isFloatingPoint());
        EXPECT_TRUE(d->objectForKey("when")->isKindOf<NSDate>());
        EXPECT_TRUE(d->objectForKey("blob")->isKindOf<NSData>());
        EXPECT_FALSE(d->isKindOf<NSMutableDictionary>());
        // Entries come back in the order they were written.
        EXPECT_EQ(d->allKeys()->componentsJoinedByString(",")->utf8(), "flag,count,ratio,name,when,blob,list");
    }
}

TEST(PropertyList, MutabilityOptions) {
    auto data = NSPropertyListSerialization::dataWithPropertyList(sample(), NSPropertyListXMLFormat_v1_0, nullptr);
    auto containers = as<NSDictionary>(
        NSPropertyListSerialization::propertyListWithData(data, NSPropertyListMutableContainers, nullptr, nullptr));
    EXPECT_TRUE(containers->isKindOf<NSMutableDictionary>());
    EXPECT_TRUE(containers->objectForKey("list")->isKindOf<NSMutableArray>());
    EXPECT_FALSE(containers->objectForKey("name")->isKindOf<NSMutableString>());
    auto leaves = as<NSDictionary>(NSPropertyListSerialization::propertyListWithData(
        data, NSPropertyListMutableContainersAndLeaves, nullptr, nullptr));
    EXPECT_TRUE(leaves->objectForKey("name")->isKindOf<NSMutableString>());
}

TEST(PropertyList, BadInputAndUnwritableObjectsGiveErrors) {
    Ref<NSError> error;
    EXPECT_EQ(NSPropertyListSerialization::propertyListWithData(bytes("not a plist"), NSPropertyListImmutable, nullptr,
                                                                &error),
              nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSPropertyListReadCorruptError);
    error = nullptr;
    EXPECT_EQ(NSPropertyListSerialization::dataWithPropertyList(nsarray({NSNull::null()}),
                                                                NSPropertyListXMLFormat_v1_0, &error),
              nullptr);
    EXPECT_TRUE(error);
    EXPECT_EQ(NSPropertyListSerialization::dataWithPropertyList(nsdict({{ns(1), "numeric key"}}),
                                                                NSPropertyListBinaryFormat_v1_0, nullptr),
              nullptr);
}

TEST(PropertyList, FilesOfDictionariesAndArrays) {
    char dir[] = "/tmp/kestrel-plist-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    auto path = ns(dir)->stringByAppendingPathComponent("sample.plist");
    ASSERT_TRUE(sample()->writeToFile(path, true));
    EXPECT_TRUE(NSDictionary::dictionaryWithContentsOfFile(path)->isEqual(sample()));
    EXPECT_EQ(NSArray::arrayWithContentsOfFile(path), nullptr);  // the root is not an array
    EXPECT_EQ(NSDictionary::dictionaryWithContentsOfFile(ns(dir)->stringByAppendingPathComponent("absent")), nullptr);
    std::remove(path->UTF8String());
    rmdir(dir);
}

TEST(JSON, DetectsEveryUnicodeEncodingFromTheFirstBytes) {
    auto text = ns("{\"k\u00e9y\": [1, 2.5, true, null, \"\U0001F600\"]}");
    const NSStringEncoding encodings[] = {NSUTF8StringEncoding,           NSUTF16BigEndianStringEncoding,
                                          NSUTF16LittleEndianStringEncoding, NSUTF32BigEndianStringEncoding,
                                          NSUTF32LittleEndianStringEncoding, NSUTF16StringEncoding,
                                          NSUTF32StringEncoding};
    for (NSStringEncoding encoding : encodings) {
        Ref<NSError> error;
        auto object = as<NSDictionary>(
            NSJSONSerialization::JSONObjectWithData(text->dataUsingEncoding(encoding), NSJSONReadingOptions(0), &error));
        ASSERT_TRUE(object) << encoding << " " << (error ? error->description()->utf8() : "");
        auto list = as<NSArray>(object->objectForKey("k\u00e9y"));
        ASSERT_TRUE(list);
        EXPECT_TRUE(as<NSNumber>(list->objectAtIndex(2))->isBoolean());
        EXPECT_EQ(list->objectAtIndex(3), NSNull::null());
        EXPECT_EQ(as<NSString>(list->objectAtIndex(4))->length(), 2u);
    }
}

TEST(JSON, ReadingOptionsAndErrors) {
    EXPECT_EQ(NSJSONSerialization::JSONObjectWithData(bytes("42")), nullptr);
    EXPECT_TRUE(NSJSONSerialization::JSONObjectWithData(bytes("42"), NSJSONReadingAllowFragments)->isEqual(ns(42)));
    auto containers = NSJSONSerialization::JSONObjectWithData(bytes("{\"a\":[1]}"), NSJSONReadingMutableContainers);
    EXPECT_TRUE(containers->isKindOf<NSMutableDictionary>());
    EXPECT_TRUE(as<NSDictionary>(containers)->objectForKey("a")->isKindOf<NSMutableArray>());
    EXPECT_FALSE(NSJSONSerialization::JSONObjectWithData(bytes("{\"a\":[1]}"))->isKindOf<NSMutableDictionary>());

    const char* bad[] = {"", "{", "{\"a\" 1}", "[1,]", "nul", "{\"a\":1} trailing"};
    for (const char* text : bad) {
        Ref<NSError> error;
        EXPECT_EQ(NSJSONSerialization::JSONObjectWithData(bytes(text), NSJSONReadingAllowFragments, &error), nullptr)
            << text;
        ASSERT_TRUE(error) << text;
        EXPECT_EQ(error->domain()->utf8(), "NSCocoaErrorDomain");
        EXPECT_EQ(error->code(), 3840);
        EXPECT_TRUE(error->userInfo()->objectForKey(NSDebugDescriptionErrorKey));
    }
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    Ref<NSError> error;
    EXPECT_EQ(NSJSONSerialization::JSONObjectWithData(bytes(deep), NSJSONReadingOptions(0), &error), nullptr);
    EXPECT_TRUE(error);
}

TEST(JSON, WritingKeepsOrderEscapesAndRefusesWhatIsNotJSON) {
    auto object = nsdict({{"z", "a/b\"\n"}, {"a", nsarray({1, 2.5, true, NSNull::null()})}});
    auto text = NSString::stringWithData(NSJSONSerialization::dataWithJSONObject(object), NSUTF8StringEncoding);
    EXPECT_EQ(text->utf8(), "{\"z\":\"a\\/b\\\"\\n\",\"a\":[1,2.5,true,null]}");
    auto sorted = NSString::stringWithData(
        NSJSONSerialization::dataWithJSONObject(object, NSJSONWritingSortedKeys | NSJSONWritingPrettyPrinted),
        NSUTF8StringEncoding);
    EXPECT_EQ(sorted->utf8(), "{\n  \"a\" : [\n    1,\n    2.5,\n    true,\n    null\n  ],\n  \"z\" : \"a\\/b\\\"\\n\"\n}");

    Ref<NSError> error;
    EXPECT_EQ(NSJSONSerialization::dataWithJSONObject(ns("fragment"), NSJSONWritingOptions(0), &error), nullptr);
    EXPECT_TRUE(error);
    EXPECT_FALSE(NSJSONSerialization::isValidJSONObject(nsarray({NSDate::date()})));
    EXPECT_FALSE(NSJSONSerialization::isValidJSONObject(nsarray({NAN})));
    EXPECT_FALSE(NSJSONSerialization::isValidJSONObject(nsdict({{ns(1), "x"}})));
    // What is written reads back equal.
    auto back = NSJSONSerialization::JSONObjectWithData(NSJSONSerialization::dataWithJSONObject(object));
    EXPECT_TRUE(back->isEqual(object));
}
