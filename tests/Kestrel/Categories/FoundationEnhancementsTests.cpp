/*
 * Checks the string, data, date, array, index-set and scanner helpers. For strings it covers
 * per-character splitting that keeps multi-unit characters whole, case changes of the first
 * character, repetition, camel-case and title-case conversion, whitespace checks, UTF-8 data round
 * trips, UUID strings and digests. The other tests cover hexadecimal and binary text of data, ISO
 * 8601 parsing and formatting, replacing the end elements of an array, and building index sets.
 */
#include <gtest/gtest.h>

#include "Kestrel/Categories/ISO8601DateFormatter+KISO8601DateFormatterEnhancements.h"
#include "Kestrel/Categories/NSData+KNSDataEnhancements.h"
#include "Kestrel/Categories/NSDate+KNSDateEnhancments.h"
#include "Kestrel/Categories/NSIndexSet+KNSIndexSetEnhancements.h"
#include "Kestrel/Categories/NSMutableArray+KNSMutableArrayEnhancements.h"
#include "Kestrel/Categories/NSScanner+KNSScannerEnhancements.h"
#include "Kestrel/Categories/NSString+KNSStringEnhancements.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSIndexSet.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSScanner.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimeZone.h"

namespace {

// Turns an array of strings into std::string values so whole arrays compare with EXPECT_EQ. Every
// element must be an NSString.
std::vector<std::string> texts(const Ref<NSArray>& array) {
    std::vector<std::string> out;
    for (const Id& e : *array) out.push_back(as<NSString>(e)->utf8());
    return out;
}

TEST(StringEnhancements, CharactersKeepSurrogatePairsTogether) {
    EXPECT_EQ(texts(characters(ns("ab\u00e9"))), (std::vector<std::string>{"a", "b", "\u00e9"}));
    // The character outside the basic plane stays one element rather than two halves.
    EXPECT_EQ(texts(characters(ns("x\U0001F600y"))), (std::vector<std::string>{"x", "\U0001F600", "y"}));
    EXPECT_EQ(firstCharacterUppercaseString(ns("\u00e9t\u00e9"))->utf8(), "\u00c9t\u00e9");
    // A first character with no uppercase form is left as it is.
    EXPECT_EQ(firstCharacterUppercaseString(ns("\U0001F600a"))->utf8(), "\U0001F600a");
    EXPECT_EQ(firstCharacterLowerCaseString(ns("ABC"))->utf8(), "aBC");
    // An empty string throws rather than returning an empty result.
    EXPECT_THROW(firstCharacterUppercaseString(ns("")), NSException);
}

TEST(StringEnhancements, RepeatingCaseAndWhitespace) {
    // The number is a target length, not a count of copies: five characters from "ab" give
    // "ababa". An empty source cannot fill any length and throws.
    EXPECT_EQ(stringByRepeating(ns("ab"), 5)->utf8(), "ababa");
    EXPECT_EQ(stringByRepeating(ns("ab"), 0)->utf8(), "");
    EXPECT_THROW(stringByRepeating(ns(""), 3), NSException);
    EXPECT_EQ(titleCaseStringFromCamelCaseString(ns("camelCaseString"))->utf8(), "camel Case String");
    // A space goes before every uppercase letter, including the first, so "URL" becomes " U R L".
    EXPECT_EQ(titleCaseStringFromCamelCaseString(ns("URLValue"))->utf8(), " U R L Value");
    EXPECT_EQ(titleCaseStringFromCamelCaseString(ns(""))->utf8(), "");
    // The result is mutable even for a single character.
    EXPECT_TRUE(titleCaseStringFromCamelCaseString(ns("x"))->isKindOf<NSMutableString>());
    EXPECT_EQ(camelCaseStringFromTitleCaseString(ns("Title Case Words"))->utf8(), "titleCaseWords");
    EXPECT_TRUE(isWhitespaceOrZeroLength(ns("")));
    EXPECT_TRUE(isWhitespaceOrZeroLength(ns(" \t\n")));
    EXPECT_FALSE(isWhitespaceOrZeroLength(ns(" x ")));
}

TEST(StringEnhancements, UTF8DataAndUUIDs) {
    auto data = dataUsingUTF8Encoding(ns("\u00e9"));
    // "é" encodes to two UTF-8 bytes. Bytes that are not valid UTF-8 give null.
    EXPECT_EQ(data->length(), 2u);
    EXPECT_EQ(stringWithUTF8EncodingData(data)->utf8(), "\u00e9");
    EXPECT_EQ(stringWithUTF8EncodingData(NSData::dataWithBytes("\xff", 1)), nullptr);
    // The prefixed data and string functions round-trip a string as well.
    EXPECT_EQ(KNSDataEnhancements_stringWithUTF8Encoding(KNSDataEnhancements_dataWithUTF8EncodingString(ns("k")))->utf8(), "k");
    auto first = UUIDString(), second = UUIDString();
    // Each call gives a new 36-character string.
    EXPECT_EQ(first->length(), 36u);
    EXPECT_FALSE(first->isEqual(second));
}

TEST(StringEnhancements, DigestsOfAllUTF8Bytes) {
    EXPECT_EQ(MD5DigestString(ns(""))->utf8(), "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_EQ(SHA1DigestString(ns("abc"))->utf8(), "a9993e364706816aba3e25717850c26c9cd0d89d");
    // "é" is two bytes: the digest is that of both, as the digest of the UTF-8 data.
    EXPECT_EQ(MD5DigestString(ns("\u00e9"))->utf8(), "66ddcd97cfdeabb2f6fb8a999b4bc76f");
    EXPECT_EQ(SHA1DigestString(ns("\u00e9"))->utf8(), "bf15be717ac1b080b4f1c456692825891ff5073d");
}

TEST(DataEnhancements, HexadecimalAndBinaryText) {
    // Two lowercase hexadecimal digits per byte, in byte order. Empty data gives an empty string.
    EXPECT_EQ(hexadecimalString(NSData::dataWithBytes("\x0a\xff", 2))->utf8(), "0aff");
    EXPECT_EQ(hexadecimalString(NSData::data())->utf8(), "");
    // Eight binary digits per byte, most significant bit first: 0x05 gives 00000101 and 0x80 gives
    // 10000000.
    EXPECT_EQ(binaryString(NSData::dataWithBytes("\x05\x80", 2))->utf8(), "0000010110000000");
}

TEST(DateEnhancements, ISO8601TextWithAZone) {
    auto zulu = dateWithISO8601String(ns("2014-03-01T12:00:00Z"));
    ASSERT_NE(zulu, nullptr);
    // "Z" and "-0000" name the same instant, whose seconds since 1970 are checked next.
    EXPECT_TRUE(zulu->isEqualToDate(dateWithISO8601String(ns("2014-03-01T12:00:00-0000"))));
    EXPECT_DOUBLE_EQ(zulu->timeIntervalSince1970(), 1'393'675'200);
    // Text without a zone, text with fractional seconds, and null are all rejected with null.
    EXPECT_EQ(dateWithISO8601String(ns("2014-03-01T12:00:00")), nullptr);
    EXPECT_EQ(dateWithISO8601String(ns("2014-03-01T12:00:00.5Z")), nullptr);
    EXPECT_EQ(dateWithISO8601String(nullptr), nullptr);
    // Formatting in a zone 3600 s east shows the local time 13:00 and the offset +01:00.
    EXPECT_EQ(stringFromDateTimeZone(zulu, NSTimeZone::timeZoneForSecondsFromGMT(3600))->utf8(), "2014-03-01T13:00:00+01:00");
}

TEST(CollectionEnhancements, FirstAndLastObjectsAndIndexSets) {
    auto array = nsarray({"a", "b", "c"});
    Id b = array->objectAtIndex(1);
    // Both helpers replace the end elements of the mutable array in place.
    setFirstObject(array, ns("x"));
    setLastObject(array, ns("z"));
    EXPECT_TRUE(array->isEqual(nsarray({"x", "b", "z"})));
    auto same = ns("x");
    setFirstObject(array, same);
    // Setting an element equal to the current one keeps the stored object, so the slot does not
    // hold the new pointer.
    EXPECT_NE(array->objectAtIndex(0), same);  // equal: the element is kept
    // Setting the last object of an empty array throws.
    EXPECT_THROW(setLastObject(NSMutableArray::array(), ns("x")), NSException);

    // NSNotFound entries are skipped, and the result is an immutable index set.
    auto set = indexSetWithIndexes({16, 24, 32, NSUInteger(NSNotFound), 40});
    EXPECT_EQ(set->description()->utf8(), "(16 24 32)");
    EXPECT_FALSE(set->isKindOf<NSMutableIndexSet>());
    EXPECT_EQ(indexSetWithIndexes({NSUInteger(NSNotFound)})->count(), 0u);

    CGFloat value = 0;
    // Leading whitespace is skipped. The parsed value is written through the pointer and the call
    // returns true.
    EXPECT_TRUE(KNSScannerEnhancements_scanCGFloat(NSScanner::scannerWithString(ns(" 2.5")), &value));
    EXPECT_FLOAT_EQ(value, 2.5f);
}

}  // namespace
