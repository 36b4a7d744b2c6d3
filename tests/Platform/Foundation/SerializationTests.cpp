/*
 * Exercises the property-list and JSON serializers from end to end. Values are written and read
 * back in the XML and binary property-list forms and in JSON, and hand-built inputs probe what
 * each reader refuses. The helpers in the anonymous namespaces build these inputs: serializedBytes
 * wraps raw text, binaryList assembles a binary list byte by byte from objects already encoded,
 * dateObject encodes one date object, and roundTrip chains a write into an immutable read. Several
 * tests also read through readPropertyListThroughLibplist so that both readers must agree. The
 * JSON memory tests compare the reader's own byte count with AllocatedBytes and with a
 * ResourceBudget.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <functional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "Platform/Foundation/Foundation.h"
#include "Platform/Foundation/NSJSONSerializationPrivate.h"
#include "Platform/Foundation/XMLPropertyListReader.h"
#include "Platform/System/ResourceBudget.h"
#include "tests/support/AllocatedBytes.h"

namespace {
// Wraps a text's bytes as data. The size comes from the view, so texts built with an explicit
// length keep any embedded NUL bytes.
Ref<NSData> serializedBytes(std::string_view text) { return NSData::dataWithBytes(text.data(), text.size()); }

// Builds a new dictionary on each call, with one entry of each property-list kind: boolean,
// negative integer, float, non-ASCII string, date, data, and a nested array holding an empty
// dictionary. Tests compare results against a fresh sample() rather than the object that was
// written.
Ref<NSDictionary> sample() {
    // Four raw bytes, including 0 and 255, so the data entry checks that both extremes of a byte
    // survive encoding.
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

// Each format must read back equal and report itself as the format found. The kind checks go
// beyond isEqual: booleans, integers, floats, dates and data must each keep their own kind.
TEST(PropertyList, BothFormatsRoundTripAndKeepKindsApart) {
    for (NSPropertyListFormat format : {NSPropertyListXMLFormat_v1_0, NSPropertyListBinaryFormat_v1_0}) {
        Ref<NSError> error;
        auto data = NSPropertyListSerialization::dataWithPropertyList(sample(), format, &error);
        // error is dereferenced only when the write returned nothing, and in that case the writer
        // is expected to have set it.
        ASSERT_TRUE(data) << error->description()->utf8();
        NSPropertyListFormat found{};
        // Read with NSPropertyListImmutable, so the root must not come back as a mutable
        // dictionary, which is checked below.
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

// MutableContainers makes dictionaries and arrays mutable but leaves strings immutable.
// MutableContainersAndLeaves makes strings mutable too. Null pointers for the format and the error
// are accepted.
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

// Failures to read and to write are both signalled by a null result. The last call passes a null
// error pointer, and failure must still show as nullptr without an error object.
TEST(PropertyList, BadInputAndUnwritableObjectsGiveErrors) {
    Ref<NSError> error;
    EXPECT_EQ(NSPropertyListSerialization::propertyListWithData(serializedBytes("not a plist"), NSPropertyListImmutable, nullptr,
                                                                &error),
              nullptr);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code(), NSPropertyListReadCorruptError);
    // Cleared so that the next assertion sees only an error set by the writer.
    error = nullptr;
    // NSNull has no property-list form, so the XML writer must refuse the array.
    EXPECT_EQ(NSPropertyListSerialization::dataWithPropertyList(nsarray({NSNull::null()}),
                                                                NSPropertyListXMLFormat_v1_0, &error),
              nullptr);
    EXPECT_TRUE(error);
    // The key is a number rather than a string, so the binary writer must refuse the dictionary.
    EXPECT_EQ(NSPropertyListSerialization::dataWithPropertyList(nsdict({{ns(1), "numeric key"}}),
                                                                NSPropertyListBinaryFormat_v1_0, nullptr),
              nullptr);
}

TEST(PropertyList, FilesOfDictionariesAndArrays) {
    // mkdtemp fills in the X's in place, so the template must be a writable char array.
    char dir[] = "/tmp/kestrel-plist-XXXXXX";
    ASSERT_TRUE(mkdtemp(dir));
    auto path = ns(dir)->stringByAppendingPathComponent("sample.plist");
    ASSERT_TRUE(sample()->writeToFile(path, true));
    EXPECT_TRUE(NSDictionary::dictionaryWithContentsOfFile(path)->isEqual(sample()));
    EXPECT_EQ(NSArray::arrayWithContentsOfFile(path), nullptr);  // the root is not an array
    EXPECT_EQ(NSDictionary::dictionaryWithContentsOfFile(ns(dir)->stringByAppendingPathComponent("absent")), nullptr);
    // The file is removed before the folder, because rmdir removes only an empty directory.
    std::remove(path->UTF8String());
    rmdir(dir);
}

namespace {
// A binary property list of the objects given (already encoded, references of `referenceSize` bytes),
// the first one at the top.
Ref<NSData> binaryList(const std::vector<std::string>& objects, size_t referenceSize = 1) {
    // The header is eight bytes, so the first object lands at offset 8. For a single two-byte
    // object the offset table starts at 10 and uses one-byte offsets, so the whole list is 8 + 2 +
    // 1 + 32 trailer bytes = 43.
    std::string list = "bplist00";
    std::vector<uint64_t> offsets;
    for (const std::string& object : objects) {
        // Each offset is recorded before its object is appended, so it marks where the object
        // starts.
        offsets.push_back(list.size());
        list += object;
    }
    // The offset table begins right after the last object, and its own position is also written
    // into the trailer.
    uint64_t table = list.size();
    // The width is chosen from the table's position, which is past every object offset, so every
    // offset fits. For example, a table at 300 gives two-byte offsets.
    size_t offsetSize = table < 0x100 ? 1 : table < 0x10000 ? 2 : 4;
    // Writes the low size bytes of value in big-endian order, so put(0x0102, 2) appends 0x01 then
    // 0x02. Any higher bytes are dropped.
    auto put = [&](uint64_t value, size_t size) {
        for (size_t i = size; i-- > 0;) list += static_cast<char>(value >> (8 * i) & 0xFF);
    };
    for (uint64_t offset : offsets) put(offset, offsetSize);
    // The trailer is six zero bytes, then the offset width, the reference width, the object count
    // (8 bytes), the top object's index (8 bytes) and the table's offset (8 bytes): 32 bytes in
    // all.
    list += std::string(6, '\0');
    put(offsetSize, 1);
    put(referenceSize, 1);
    put(objects.size(), 8);
    // Index 0, so the first object given is the top one.
    put(0, 8);
    put(table, 8);
    return serializedBytes(list);
}

// Appends a one-byte marker and then the double's 64 bits in big-endian order. bit_cast keeps the
// sign and fraction bits unchanged, so a value such as -0.25 is stored exactly.
std::string dateObject(double secondsSince2001) {
    uint64_t bits = std::bit_cast<uint64_t>(secondsSince2001);
    std::string object = "\x33";
    for (int i = 7; i >= 0; --i) object += static_cast<char>(bits >> (8 * i) & 0xFF);
    return object;
}

// Writes, then reads back immutably through the same error pointer. A failed write returns nullptr
// without any read, so the error then comes from the writer.
Id roundTrip(const Id& plist, NSPropertyListFormat format, Ref<NSError>* error = nullptr) {
    auto data = NSPropertyListSerialization::dataWithPropertyList(plist, format, error);
    return data ? NSPropertyListSerialization::propertyListWithData(data, NSPropertyListImmutable, nullptr, error)
                : nullptr;
}
}  // namespace

TEST(PropertyList, TextsHoldingANulCharacterAreErrors) {
    // The explicit length of 5 keeps the trailing NUL bytes, which a plain literal would cut off.
    const std::string utf16 = std::string("\x62\x00\xe9\x00\x00", 5);  // "é" then U+0000, UTF-16
    // The labels say where the NUL sits. The counts 4 and 92 keep embedded NULs that the string
    // constructor would otherwise stop at.
    const std::pair<const char*, Ref<NSData>> lists[] = {
        {"binary string", binaryList({"\xD1\x01\x02", "\x51k", "\x62" + utf16.substr(1)})},
        {"binary key", binaryList({"\xD1\x01\x02", "\x62" + utf16.substr(1), "\x51v"})},
        {"binary ASCII key", binaryList({"\xD1\x01\x02", std::string("\x53" "a\0b", 4), "\x51v"})},
        {"XML string", serializedBytes(std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key>"
                                         "<string>x\0y</string></dict></plist>",
                                         92))},
        {"XML key", serializedBytes(std::string("<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>a\0b</key>"
                                      "<string>v</string></dict></plist>",
                                      92))},
    };
    // Each bad list must give nullptr and the corrupt-read error code, and the label tags any
    // failure.
    for (const auto& [what, data] : lists) {
        Ref<NSError> error;
        EXPECT_EQ(NSPropertyListSerialization::propertyListWithData(data, NSPropertyListImmutable, nullptr, &error),
                  nullptr)
            << what;
        ASSERT_TRUE(error) << what;
        EXPECT_EQ(error->code(), NSPropertyListReadCorruptError) << what;
    }
    // The same lists without the NUL read.
    EXPECT_TRUE(NSPropertyListSerialization::propertyListWithData(
                    binaryList({"\xD1\x01\x02", "\x51k", std::string("\x61\x00\xe9", 3)}), NSPropertyListImmutable, nullptr, nullptr)
                    ->isEqual(nsdict({{"k", "\u00e9"}})));
    // Such texts are not written either: libplist would cut them at the NUL.
    const std::string nul("a\0b", 3);
    // Both writers must refuse a NUL-bearing string, whether it is an array element or a
    // dictionary key.
    for (NSPropertyListFormat format : {NSPropertyListXMLFormat_v1_0, NSPropertyListBinaryFormat_v1_0}) {
        Ref<NSError> error;
        EXPECT_EQ(NSPropertyListSerialization::dataWithPropertyList(nsarray({ns(nul)}), format, &error), nullptr);
        EXPECT_TRUE(error);
        EXPECT_EQ(NSPropertyListSerialization::dataWithPropertyList(nsdict({{ns(nul), "v"}}), format, nullptr),
                  nullptr);
    }
}

// Each date makes five binary round trips, each one feeding the last result back in. Any rounding
// that drifts a little on each trip would show in the final comparison with the value taken before
// the first write.
TEST(PropertyList, BinaryDatesKeepTheirExactSeconds) {
    // Fractions, fractions before 2001, and seconds beyond 32 bits either side.
    const double sinceReferenceDate[] = {12.999999, 0.999999, -0.25, -1.5e-6, -3e9, 1e10, 1e300};
    for (double seconds : sinceReferenceDate) {
        Id date = NSDate::dateWithTimeIntervalSinceReferenceDate(seconds);
        // Taken from the date object before any write, so the expected value is what the date
        // actually stores, not the literal.
        const double expected = as<NSDate>(date)->timeIntervalSince1970();
        for (int trip = 0; trip < 5; ++trip) {
            Ref<NSError> error;
            date = as<NSArray>(roundTrip(nsarray({date}), NSPropertyListBinaryFormat_v1_0, &error))->objectAtIndex(0);
            ASSERT_TRUE(date) << seconds << " " << error->description()->utf8();
        }
        EXPECT_EQ(as<NSDate>(date)->timeIntervalSince1970(), expected) << seconds;
    }
    // A date read from outside keeps its value and the sign of its fraction.
    auto read = as<NSDate>(NSPropertyListSerialization::propertyListWithData(binaryList({dateObject(-0.25)}),
                                                                            NSPropertyListImmutable, nullptr, nullptr));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->timeIntervalSinceReferenceDate(), -0.25);
}

// Each tuple holds the interval given, the whole second it floors to, and the text expected. For
// example, -0.25 floors to -1, one second before the reference date, giving 2000-12-31T23:59:59Z
// rather than rounding toward zero.
TEST(PropertyList, XMLWritesEveryDateItsTextHoldsToTheSecond) {
    // The second a date falls in, and its text: before 1932 and after 2069 (beyond 32-bit seconds), and
    // the first and last seconds of the years that the text holds. Both readers read it back.
    const std::tuple<double, double, const char*> dates[] = {
        {-0.25, -1, "2000-12-31T23:59:59Z"},
        {-2229940800.0 + 0.75, -2229940800.0, "1930-05-04T12:00:00Z"},
        {-3e9, -3e9, "1905-12-08T18:40:00Z"},
        {2147483648.0, 2147483648.0, "2069-01-19T03:14:08Z"},
        {1e10 + 0.5, 1e10, "2317-11-21T17:46:40Z"},
        {-63145526400.0, -63145526400.0, "0000-01-01T00:00:00Z"},
        {252423993599.5, 252423993599.0, "9999-12-31T23:59:59Z"},
    };
    for (const auto& [seconds, second, text] : dates) {
        Ref<NSError> error;
        auto data = NSPropertyListSerialization::dataWithPropertyList(
            nsdict({{"birthday", NSDate::dateWithTimeIntervalSinceReferenceDate(seconds)}}), NSPropertyListXMLFormat_v1_0,
            &error);
        ASSERT_TRUE(data) << text << " " << error->description()->utf8();
        // The date element must appear word for word in the written bytes.
        EXPECT_NE(std::string(data->view()).find(std::string("<date>") + text + "</date>"), std::string::npos) << text;
        // The library's own reader and the libplist path must each return the floored second.
        for (Id read : {NSPropertyListSerialization::propertyListWithData(data, NSPropertyListImmutable, nullptr, nullptr),
                        readPropertyListThroughLibplist(data, NSPropertyListImmutable, nullptr, nullptr)}) {
            // A failed read gives a null date, so the assertion reports the text instead of
            // dereferencing null.
            auto date = read ? as<NSDate>(as<NSDictionary>(read)->objectForKey("birthday")) : nullptr;
            ASSERT_TRUE(date) << text;
            EXPECT_EQ(date->timeIntervalSinceReferenceDate(), second) << text;
        }
    }
    // Dates outside those years, or no date at all, are refused.
    for (double seconds : {-63145526400.5, 252423993600.0, 1e300, double(INFINITY), double(NAN)}) {
        // -63145526400.5 is half a second before the first second of year 0000 in the table above,
        // and 252423993600.0 is one second past the last second of 9999. Infinity and NaN have no
        // second at all. Both the writer and propertyListIsValidForFormat must refuse each of
        // them.
        Ref<NSError> error;
        auto outside = nsarray({NSDate::dateWithTimeIntervalSinceReferenceDate(seconds)});
        EXPECT_EQ(NSPropertyListSerialization::dataWithPropertyList(outside, NSPropertyListXMLFormat_v1_0, &error),
                  nullptr)
            << seconds;
        EXPECT_TRUE(error) << seconds;
        EXPECT_FALSE(NSPropertyListSerialization::propertyListIsValidForFormat(outside, NSPropertyListXMLFormat_v1_0));
    }
}

// Each integer is read from XML by both readers, from a binary list and from JSON, then written in
// all three forms and round tripped. Checking the description and objCType as well as isEqual
// makes sure 18446744073709551615 stays unsigned instead of becoming -1.
TEST(Serialization, IntegersOfBothRangesRoundTripInEveryForm) {
    // Each integer's digits, its object in a binary list (unsigned values above the signed range take 16
    // bytes, the first 8 zero), and the number it reads as.
    const std::string zeros(8, '\0'), ones(8, '\xff');
    // In the binary objects, 9223372036854775808 has 0x80 leading its low 8 bytes, which a signed
    // reading would turn negative.
    const std::tuple<const char*, std::string, Ref<NSNumber>> integers[] = {
        {"0", std::string("\x10\x00", 2), ns(0)},
        {"9223372036854775807", "\x13\x7f" + ones.substr(1), ns(INT64_MAX)},
        {"9223372036854775808", "\x14" + zeros + "\x80" + zeros.substr(1), ns(9223372036854775808ULL)},
        {"18446744073709551615", "\x14" + zeros + ones, ns(18446744073709551615ULL)},
        {"-1", "\x13" + ones, ns(-1)},
        {"-9223372036854775808", "\x13\x80" + zeros.substr(1), ns(INT64_MIN)},
    };
    for (const auto& [digits, object, number] : integers) {
        // An XML list without a declaration, which both readers must still accept.
        const std::string xml = std::string("<plist version=\"1.0\"><integer>") + digits + "</integer></plist>";
        const std::string json = std::string("[") + digits + "]";
        // Encoded as the only, and so the top, object, which lets the writer's binary output be
        // compared byte for byte below.
        Ref<NSData> binary = binaryList({object});
        // Read from outside by every reader: the same value, unsigned exactly above the signed range.
        const Id read[] = {
            NSPropertyListSerialization::propertyListWithData(serializedBytes(xml), NSPropertyListImmutable, nullptr, nullptr),
            readPropertyListThroughLibplist(serializedBytes(xml), NSPropertyListImmutable, nullptr, nullptr),
            NSPropertyListSerialization::propertyListWithData(binary, NSPropertyListImmutable, nullptr, nullptr),
            as<NSArray>(NSJSONSerialization::JSONObjectWithData(serializedBytes(json)))->objectAtIndex(0),
        };
        for (const Id& value : read) {
            ASSERT_TRUE(as<NSNumber>(value)) << digits;
            EXPECT_TRUE(value->isEqual(number)) << digits << " read as " << value->description()->utf8();
            // The description must print the same digits, so the unsigned maximum cannot print as
            // -1.
            EXPECT_EQ(value->description()->utf8(), digits);
            EXPECT_STREQ(as<NSNumber>(value)->objCType(), number->objCType()) << digits;
        }
        // Written back as the same bytes, which read back equal.
        auto writtenXML = NSPropertyListSerialization::dataWithPropertyList(number, NSPropertyListXMLFormat_v1_0,
                                                                            nullptr);
        ASSERT_TRUE(writtenXML) << digits;
        const std::string element = std::string("<integer>") + digits + "</integer>";
        EXPECT_NE(std::string(writtenXML->view()).find(element), std::string::npos) << std::string(writtenXML->view());
        auto writtenBinary = NSPropertyListSerialization::dataWithPropertyList(number, NSPropertyListBinaryFormat_v1_0,
                                                                               nullptr);
        // Byte equality means the writer chooses the same widths and trailer layout that
        // binaryList builds.
        EXPECT_TRUE(writtenBinary && writtenBinary->isEqual(binary)) << digits;
        auto writtenJSON = NSJSONSerialization::dataWithJSONObject(nsarray({number}));
        // The JSON writer puts no spaces around the digits inside the brackets.
        EXPECT_EQ(std::string(writtenJSON->view()), json);
        for (NSPropertyListFormat format : {NSPropertyListXMLFormat_v1_0, NSPropertyListBinaryFormat_v1_0}) {
            Id back = roundTrip(number, format);
            EXPECT_TRUE(back && back->isEqual(number) && back->description()->utf8() == digits) << digits;
        }
    }
    // JSON integers beyond both ranges read as the nearest doubles.
    for (const auto& [digits, nearest] : {std::pair{"-9223372036854775809", -9223372036854775808.0},
                                          std::pair{"18446744073709551616", 18446744073709551616.0}}) {
        // AllowFragments is needed because the document is a bare number. -9223372036854775809 is
        // one below INT64_MIN, and its nearest double is -2^63 itself.
        auto value = as<NSNumber>(NSJSONSerialization::JSONObjectWithData(serializedBytes(digits), NSJSONReadingAllowFragments));
        ASSERT_TRUE(value) << digits;
        EXPECT_TRUE(value->isFloatingPoint()) << digits;
        EXPECT_EQ(value->doubleValue(), nearest);
    }
    // A binary integer beyond 64 bits is refused, not read as its low 8 bytes.
    Ref<NSError> error;
    // The 16-byte object's high half holds 1 and its low half is zero, which makes 2^64. Reading
    // only the low 8 bytes would give 0.
    EXPECT_EQ(NSPropertyListSerialization::propertyListWithData(binaryList({"\x14" + zeros.substr(1) + "\x01" + zeros}),
                                                                NSPropertyListImmutable, nullptr, &error),
              nullptr);
    EXPECT_TRUE(error && error->code() == NSPropertyListReadCorruptError);
}

// Each refused input must fail with an error instead of recursing without end or expanding without
// limit. At 100 levels both forms must still read.
TEST(PropertyList, NestingAndSharedObjectsAreBounded) {
    // Arrays each holding the next: 600 levels (deeper than 512) in binary and XML, and 100 levels.
    auto chain = [](int levels) {
        std::vector<std::string> objects;
        // Object i is a one-element array whose reference is i+1, the next object, written as two
        // big-endian bytes. Two-byte references are needed because the indices pass 255.
        for (int i = 0; i < levels; ++i) objects.push_back(std::string("\xA1") + char((i + 1) >> 8) + char((i + 1) & 0xFF));
        objects.push_back("\xA0");
        // referenceSize 2 matches the two-byte references built above.
        return binaryList(objects, 2);
    };
    auto nestedXML = [](int levels) {
        std::string text = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
        for (int i = 0; i < levels; ++i) text += "<array>";
        for (int i = 0; i < levels; ++i) text += "</array>";
        return serializedBytes(text + "</plist>");
    };
    // Forty arrays each holding the next one twice: a trillion values once expanded.
    std::vector<std::string> shared;
    // Each of the 40 arrays refers twice to the next, so expansion doubles at each level: 2^40,
    // about 1.1 trillion leaves from only 41 objects.
    for (int i = 0; i < 40; ++i) shared.push_back(std::string("\xA2") + char(i + 1) + char(i + 1));
    shared.push_back("\xA0");
    // "itself" is one array whose single reference is index 0, which is its own index.
    const std::pair<const char*, Ref<NSData>> refused[] = {
        {"binary 600 levels", chain(600)},
        {"XML 600 levels", nestedXML(600)},
        {"shared", binaryList(shared)},
        {"itself", binaryList({std::string("\xA1\x00", 2)})},
    };
    for (const auto& [what, data] : refused) {
        Ref<NSError> error;
        EXPECT_EQ(NSPropertyListSerialization::propertyListWithData(data, NSPropertyListImmutable, nullptr, &error),
                  nullptr)
            << what;
        EXPECT_TRUE(error) << what;
    }
    EXPECT_TRUE(NSPropertyListSerialization::propertyListWithData(chain(100), NSPropertyListImmutable, nullptr, nullptr));
    EXPECT_TRUE(
        NSPropertyListSerialization::propertyListWithData(nestedXML(100), NSPropertyListImmutable, nullptr, nullptr));
}

// The same JSON text in each of seven encodings must be recognised from its first bytes and give
// the same structure. The emoji lies outside the Basic Multilingual Plane, so its NSString length
// is 2, a surrogate pair.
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
        // error may be nil, so it is described only when it is set.
        ASSERT_TRUE(object) << encoding << " " << (error ? error->description()->utf8() : "");
        auto list = as<NSArray>(object->objectForKey("k\u00e9y"));
        ASSERT_TRUE(list);
        EXPECT_TRUE(as<NSNumber>(list->objectAtIndex(2))->isBoolean());
        // JSON null must be the shared NSNull singleton, which is compared by pointer.
        EXPECT_EQ(list->objectAtIndex(3), NSNull::null());
        EXPECT_EQ(as<NSString>(list->objectAtIndex(4))->length(), 2u);
    }
}

TEST(JSON, ReadingOptionsAndErrors) {
    // Without AllowFragments, a bare number at the top is refused. With it, the number is read.
    EXPECT_EQ(NSJSONSerialization::JSONObjectWithData(serializedBytes("42")), nullptr);
    EXPECT_TRUE(NSJSONSerialization::JSONObjectWithData(serializedBytes("42"), NSJSONReadingAllowFragments)->isEqual(ns(42)));
    // MutableContainers also applies to nested arrays, as the next check shows.
    auto containers = NSJSONSerialization::JSONObjectWithData(serializedBytes("{\"a\":[1]}"), NSJSONReadingMutableContainers);
    EXPECT_TRUE(containers->isKindOf<NSMutableDictionary>());
    EXPECT_TRUE(as<NSDictionary>(containers)->objectForKey("a")->isKindOf<NSMutableArray>());
    EXPECT_FALSE(NSJSONSerialization::JSONObjectWithData(serializedBytes("{\"a\":[1]}"))->isKindOf<NSMutableDictionary>());

    // Each text must fail even with fragments allowed: empty, unclosed, a missing colon, a
    // trailing comma, a cut-off literal, trailing text, and a NUL after a complete array (the
    // length 4 keeps the NUL).
    const std::string bad[] = {"", "{", "{\"a\" 1}", "[1,]", "nul", "{\"a\":1} trailing", std::string("[1]\0]", 4)};
    for (const std::string& text : bad) {
        Ref<NSError> error;
        EXPECT_EQ(NSJSONSerialization::JSONObjectWithData(serializedBytes(text), NSJSONReadingAllowFragments, &error), nullptr)
            << text;
        ASSERT_TRUE(error) << text;
        // Every failure uses the Cocoa domain and code 3840, and carries a debug description.
        EXPECT_EQ(error->domain()->utf8(), "NSCocoaErrorDomain");
        EXPECT_EQ(error->code(), 3840);
        EXPECT_TRUE(error->userInfo()->objectForKey(NSDebugDescriptionErrorKey));
    }
    // 100000 nested arrays must fail with an error rather than run out of stack.
    std::string deep(100000, '[');
    deep += std::string(100000, ']');
    Ref<NSError> error;
    EXPECT_EQ(NSJSONSerialization::JSONObjectWithData(serializedBytes(deep), NSJSONReadingOptions(0), &error), nullptr);
    EXPECT_TRUE(error);

    // A document of more values than the reader builds is refused, one of as many is read.
    auto emptyArrays = [](size_t count) {
        // emptyArrays(n) holds n+1 values, the outer array plus n empty ones. For example,
        // emptyArrays(2) is "[[],[]]", which is three values.
        std::string text = "[";
        for (size_t i = 0; i < count; ++i) text += i ? ",[]" : "[]";
        return text + "]";
    };
    // kNSJSONMaximumValues - 1 inner arrays plus the outer array make exactly the maximum, which
    // must be read.
    auto many = NSJSONSerialization::JSONObjectWithData(serializedBytes(emptyArrays(kNSJSONMaximumValues - 1)));
    ASSERT_TRUE(many);
    EXPECT_EQ(as<NSArray>(many)->count(), kNSJSONMaximumValues - 1);
    error = nullptr;
    // One more inner array passes the maximum by one. The message must name the limit as 1048576.
    EXPECT_EQ(NSJSONSerialization::JSONObjectWithData(serializedBytes(emptyArrays(kNSJSONMaximumValues)), NSJSONReadingOptions(0), &error),
              nullptr);
    ASSERT_TRUE(error);
    EXPECT_NE(as<NSString>(error->userInfo()->objectForKey(NSDebugDescriptionErrorKey))->utf8().find("more than 1048576 values"),
              std::string::npos);
}

// The reader's count of what its objects take is an upper bound of what the tree holds by the allocator's
// own count, whatever the shape and the options, and not far above it; a limit refuses the document as the
// count passes it.
TEST(JSON, CountsWhatItsObjectsHoldAndRefusesPastTheLimit) {
    // Joins count items with commas, with item(i) giving each one.
    auto repeated = [](size_t count, const std::function<std::string(size_t)>& item) {
        std::string text;
        for (size_t i = 0; i < count; ++i) text += (i ? "," : "") + item(i);
        return text;
    };
    // Each document stresses a different kind of memory: many short strings, numbers and literals,
    // many keys, long keys with escapes, nested empty containers, depth, and many small objects.
    const std::vector<std::pair<const char*, std::string>> documents = {
        {"short strings", "[" + repeated(4000, [](size_t) { return std::string(R"("abcdefghijkl")"); }) + "]"},
        {"numbers and literals",
         "[" + repeated(4000, [](size_t i) { return std::string(i % 4 ? (i % 4 == 1 ? "1.5" : "-7") : "null"); }) + "]"},
        {"many keys", "{" + repeated(4000, [](size_t i) { return "\"k" + std::to_string(i) + "\":1"; }) + "}"},
        {"long keys and texts",
         "{" + repeated(500, [](size_t i) {
             return "\"" + std::to_string(i) + std::string(40, 'k') + "\":\"" + std::string(100, 'x') + "\\n\\u00e9\"";
         }) + "}"},
        {"nested empty containers", "[" + repeated(2000, [](size_t) { return std::string("[{},[]]"); }) + "]"},
        {"deep", std::string(500, '[') + std::string(500, ']')},
        {"one-key objects", "[" + repeated(20000, [](size_t i) { return "{\"k" + std::to_string(i) + "\":1}"; }) + "]"},
    };
    for (const auto& [name, text] : documents) {
        // Each document is read once immutable and once with mutable containers and leaves, since
        // the mutable classes may take different amounts of memory.
        for (NSJSONReadingOptions options :
             {NSJSONReadingOptions(0), NSJSONReadingMutableContainers | NSJSONReadingMutableLeaves}) {
            SCOPED_TRACE(std::string(name) + (options ? ", mutable" : ""));
            Ref<NSData> data = serializedBytes(text);
            NSJSONReadingMemory memory;
            // The text's data is built before the first measurement, so the difference after the
            // read counts only what the read leaves allocated.
            const size_t before = AllocatedBytes();
            Id object = NSJSONSerialization::JSONObjectWithData(data, options, nullptr, &memory);
            const size_t held = AllocatedBytes() - before;
            ASSERT_TRUE(object);
            EXPECT_GE(memory.bytes, held);
            // The reader's count must be at least what was held and at most twice that plus 4096
            // bytes.
            EXPECT_LE(memory.bytes, 2 * held + 4096);
            // A tree already built counts no more than the reader did, and no less than it holds.
            EXPECT_LE(NSJSONSerialization::memoryCostOfObject(object), memory.bytes);
            EXPECT_GE(NSJSONSerialization::memoryCostOfObject(object), held);

            // A limit equal to the count must pass and one byte less must fail, so refusal happens
            // only when the count goes past the limit.
            NSJSONReadingMemory exact{.limit = memory.bytes};
            EXPECT_TRUE(NSJSONSerialization::JSONObjectWithData(data, options, nullptr, &exact));
            NSJSONReadingMemory less{.limit = memory.bytes - 1};
            Ref<NSError> error;
            EXPECT_FALSE(NSJSONSerialization::JSONObjectWithData(data, options, &error, &less));
            // On refusal, bytes holds the count that passed the limit and refused is set.
            EXPECT_GT(less.bytes, less.limit);
            EXPECT_TRUE(less.refused);
            ASSERT_TRUE(error);
            EXPECT_NE(as<NSString>(error->userInfo()->objectForKey(NSDebugDescriptionErrorKey))->utf8().find("bytes of memory"),
                      std::string::npos);
        }
    }
}

// Read against a budget, the objects are charged to it as they are built: a document that fits holds its
// count of the budget for as long as its reader keeps the charge, and one that does not is refused as soon
// as it passes what is left, with nothing of it kept or charged: the process never holds much more than
// what was left while it reads.
TEST(JSON, ReadingAgainstABudgetChargesTheObjectsAndStopsAtWhatIsLeft) {
    // A 1 MiB budget. Its name must appear in the refusal message checked at the end.
    ResourceBudget budget("the test's answers", size_t(1) << 20);
    Ref<NSData> small = serializedBytes(R"({"a": [1, "two", {"c": null}], "b": {}})");
    {
        // memory holds the budget charge while it lives. The inner scope ends with it, releasing
        // the charge so that inUse returns to 0 below.
        NSJSONReadingMemory memory{.budget = &budget};
        Id object = NSJSONSerialization::JSONObjectWithData(small, NSJSONReadingOptions(0), nullptr, &memory);
        ASSERT_TRUE(object);
        EXPECT_FALSE(memory.refused);
        EXPECT_EQ(memory.charge.bytes(), memory.bytes);
        EXPECT_EQ(budget.inUse(), memory.bytes);
        // Another document meets only what this one leaves.
        budget.setLimit(memory.bytes + 16);
        NSJSONReadingMemory second{.budget = &budget};
        EXPECT_FALSE(NSJSONSerialization::JSONObjectWithData(small, NSJSONReadingOptions(0), nullptr, &second));
        EXPECT_TRUE(second.refused);
        EXPECT_FALSE(second.charge);
        EXPECT_EQ(budget.inUse(), memory.bytes);
        budget.setLimit(0);
    }
    EXPECT_EQ(budget.inUse(), 0u);

    // A document that fails after many objects gives back what they took.
    NSJSONReadingMemory broken{.budget = &budget};
    // The read fails on "tru", a syntax error rather than a budget refusal, so refused stays
    // false. The charges for the arrays and the object built before it must be given back.
    EXPECT_FALSE(NSJSONSerialization::JSONObjectWithData(serializedBytes("[[1, 2, 3], {\"a\": 4}, tru]"),
                                                         NSJSONReadingOptions(0), nullptr, &broken));
    EXPECT_FALSE(broken.refused);
    EXPECT_EQ(budget.inUse(), 0u);

    // 3 MB of empty objects, which would take some hundreds of megabytes, against 1 MiB: the process holds
    // the text once more beside its bytes, and the objects up to the limit.
    std::string text = "[";
    // 1,000,000 "{}," pieces plus a final "{}" make 1,000,001 empty objects in about 3 MB of text.
    for (int i = 0; i < 1'000'000; ++i) text += "{},";
    Ref<NSData> large = serializedBytes(text + "{}]");
    // Freed before measuring, so only the data's copy of the text counts toward the peak.
    text = std::string();
    NSJSONReadingMemory memory{.budget = &budget};
    Ref<NSError> error;
    Id object;
    const size_t before = AllocatedBytes();
    // Reports the highest allocation reached during the read. Its growth over before must stay
    // within the text length, the budget's limit and 1 MiB of slack.
    const size_t peak = PeakAllocatedBytesDuring(
        [&] { object = NSJSONSerialization::JSONObjectWithData(large, NSJSONReadingOptions(0), &error, &memory); });
    EXPECT_FALSE(object);
    EXPECT_TRUE(memory.refused);
    EXPECT_FALSE(memory.charge);
    EXPECT_EQ(budget.inUse(), 0u);
    EXPECT_LE(peak - before, large->length() + budget.limit() + (size_t(1) << 20));
    ASSERT_TRUE(error);
    EXPECT_NE(as<NSString>(error->userInfo()->objectForKey(NSDebugDescriptionErrorKey))->utf8().find(
                  "bytes of memory left of the test's answers"),
              std::string::npos);
}

// Keys are written in insertion order (z before a) and / is escaped as \/. With SortedKeys and
// PrettyPrinted, keys are sorted, nesting is indented by two spaces and keys are separated from
// values by " : ".
TEST(JSON, WritingKeepsOrderEscapesAndRefusesWhatIsNotJSON) {
    auto object = nsdict({{"z", "a/b\"\n"}, {"a", nsarray({1, 2.5, true, NSNull::null()})}});
    auto text = NSString::stringWithData(NSJSONSerialization::dataWithJSONObject(object), NSUTF8StringEncoding);
    EXPECT_EQ(text->utf8(), "{\"z\":\"a\\/b\\\"\\n\",\"a\":[1,2.5,true,null]}");
    auto sorted = NSString::stringWithData(
        NSJSONSerialization::dataWithJSONObject(object, NSJSONWritingSortedKeys | NSJSONWritingPrettyPrinted),
        NSUTF8StringEncoding);
    EXPECT_EQ(sorted->utf8(), "{\n  \"a\" : [\n    1,\n    2.5,\n    true,\n    null\n  ],\n  \"z\" : \"a\\/b\\\"\\n\"\n}");

    Ref<NSError> error;
    // A bare string is refused when writing, because the top must be an array or a dictionary.
    EXPECT_EQ(NSJSONSerialization::dataWithJSONObject(ns("fragment"), NSJSONWritingOptions(0), &error), nullptr);
    EXPECT_TRUE(error);
    // Dates, NaN and non-string keys have no JSON form.
    EXPECT_FALSE(NSJSONSerialization::isValidJSONObject(nsarray({NSDate::date()})));
    EXPECT_FALSE(NSJSONSerialization::isValidJSONObject(nsarray({NAN})));
    EXPECT_FALSE(NSJSONSerialization::isValidJSONObject(nsdict({{ns(1), "x"}})));
    // What is written reads back equal, negative zero with its sign.
    auto back = NSJSONSerialization::JSONObjectWithData(NSJSONSerialization::dataWithJSONObject(object));
    EXPECT_TRUE(back->isEqual(object));
    // -0.0 must come back as a floating-point number with its sign bit set, not as the integer 0.
    auto zero = as<NSArray>(NSJSONSerialization::JSONObjectWithData(NSJSONSerialization::dataWithJSONObject(nsarray({-0.0}))));
    ASSERT_TRUE(zero);
    EXPECT_TRUE(as<NSNumber>(zero->objectAtIndex(0))->isFloatingPoint());
    EXPECT_TRUE(std::signbit(as<NSNumber>(zero->objectAtIndex(0))->doubleValue()));
}
