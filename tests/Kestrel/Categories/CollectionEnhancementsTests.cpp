/*
 * Checks the collection helpers: key-path reads through nested dictionaries and arrays, recursive
 * merging of two dictionaries, merging a list of dictionaries, deep mutable copies, and sorted
 * copies and first-object reads of arrays. Each test builds literal collections with nsdict and
 * nsarray. Results are compared by isEqual, and by pointer where the identity of an object
 * matters.
 */
#include <gtest/gtest.h>

#include "Kestrel/Categories/NSArray+KNSArrayEnhancements.h"
#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"

TEST(DictionaryEnhancements, KeyPathReadsOnAnyDictionary) {
    Ref<NSDictionary> immutable = NSDictionary::dictionaryWithDictionary(nsdict({{"a", nsdict({{"b", nsarray({5})}})}}));
    // A numeric component indexes into an array, so "a.b.0" reads element 0 of the array under b.
    // A missing key yields null instead of throwing.
    EXPECT_TRUE(objectForKeyPath(immutable, ns("a.b.0"))->isEqual(ns(5)));
    EXPECT_EQ(objectForKeyPath(immutable, ns("a.c")), nullptr);
    // Over a mutable dictionary the read sees the very objects inside it.
    auto mutableRoot = nsdict({{"k", nsarray({1})}});
    EXPECT_EQ(objectForKeyPath(mutableRoot, ns("k")), mutableRoot->objectForKey("k"));
    // A null dictionary also yields null.
    EXPECT_EQ(objectForKeyPath(nullptr, ns("k")), nullptr);
}

TEST(DictionaryEnhancements, RecursiveMerge) {
    struct Case {
        Ref<NSDictionary> receiver, argument, expected;
    };
    // Each case holds a receiver, an argument and the expected result. In the first, nested
    // dictionaries merge key by key: y takes 3 from the argument, b is kept and c is added. In the
    // second, an empty nested dictionary replaces {x:1} instead of merging with it. In the last
    // two, a value whose kind differs from the receiver's replaces it whole.
    const Case cases[] = {
        {nsdict({{"a", nsdict({{"x", 1}, {"y", 2}})}, {"b", 1}}), nsdict({{"a", nsdict({{"y", 3}})}, {"c", 2}}),
         nsdict({{"a", nsdict({{"x", 1}, {"y", 3}})}, {"b", 1}, {"c", 2}})},
        {nsdict({{"a", nsdict({{"x", 1}})}}), nsdict({{"a", nsdict({})}}), nsdict({{"a", nsdict({})}})},
        {nsdict({{"a", 5}}), nsdict({{"a", nsdict({{"y", 3}})}}), nsdict({{"a", nsdict({{"y", 3}})}})},
        {nsdict({{"a", nsdict({{"x", 1}})}}), nsdict({{"a", "text"}}), nsdict({{"a", "text"}})},
    };
    for (const Case& c : cases) {
        auto merged = dictionaryAfterMergingWithDictionary(c.receiver, c.argument);
        // Printing the merged description on failure shows which case broke.
        EXPECT_TRUE(merged->isEqual(c.expected)) << merged->description()->utf8();
    }
    // Mutable exactly when the receiver is; the receiver itself is untouched.
    auto mutableReceiver = nsdict({{"a", 1}});
    // The result is mutable because the receiver is, and the receiver still holding one entry
    // shows the merge was written into a new dictionary.
    EXPECT_TRUE(dictionaryAfterMergingWithDictionary(mutableReceiver, nsdict({{"b", 2}}))->isKindOf<NSMutableDictionary>());
    EXPECT_EQ(mutableReceiver->count(), 1u);
    auto immutableReceiver = NSDictionary::dictionaryWithDictionary(mutableReceiver);
    EXPECT_FALSE(dictionaryAfterMergingWithDictionary(immutableReceiver, nsdict({{"b", 2}}))->isKindOf<NSMutableDictionary>());
}

TEST(DictionaryEnhancements, MergingAListLaterWins) {
    // Later dictionaries win for plain values and merge into nested dictionaries: a becomes 2, and
    // n gathers both x and y.
    auto merged = dictionaryByMergingDictionaries(nsarray({nsdict({{"a", 1}, {"n", nsdict({{"x", 1}})}}),
                                                           nsdict({{"a", 2}, {"n", nsdict({{"y", 2}})}})}));
    EXPECT_TRUE(merged->isEqual(nsdict({{"a", 2}, {"n", nsdict({{"x", 1}, {"y", 2}})}})));
    // The result is immutable, and an empty list gives an empty immutable dictionary.
    EXPECT_FALSE(merged->isKindOf<NSMutableDictionary>());
    auto empty = dictionaryByMergingDictionaries(NSArray::array());
    EXPECT_EQ(empty->count(), 0u);
    EXPECT_FALSE(empty->isKindOf<NSMutableDictionary>());
}

TEST(DictionaryEnhancements, DeepMutableCopy) {
    auto number = ns(1);
    Ref<NSDictionary> source = NSDictionary::dictionaryWithDictionary(
        nsdict({{"s", "a string"}, {"n", number}, {"d", nsdict({{"l", nsarray({1, "a string"})}})},
                {"class", NSString::classObject()}}));
    // At every depth, strings become mutable strings and dictionaries and arrays become mutable
    // containers. Numbers and class objects are shared unchanged.
    auto copy = copyDeepMutable(source);
    EXPECT_TRUE(copy->objectForKey("s")->isKindOf<NSMutableString>());
    EXPECT_EQ(copy->objectForKey("n"), number);  // numbers are immutable: their copy is themselves
    auto d = as<NSMutableDictionary>(copy->objectForKey("d"));
    ASSERT_TRUE(d);
    auto l = as<NSMutableArray>(d->objectForKey("l"));
    ASSERT_TRUE(l);
    EXPECT_TRUE(l->objectAtIndex(1)->isKindOf<NSMutableString>());
    EXPECT_EQ(copy->objectForKey("class"), NSString::classObject());  // kept as it is
    // Despite the change of classes, the copy compares equal to the source.
    EXPECT_TRUE(copy->isEqual(source));
    // The copy is independent of the source.
    as<NSMutableString>(copy->objectForKey("s"))->appendString("!");
    EXPECT_TRUE(source->objectForKey("s")->isEqual(ns("a string")));
}

TEST(ArrayEnhancements, SortedCopyAndFirstObject) {
    EXPECT_TRUE(sortedArray(nsarray({"pear", "apple", "fig"}))->isEqual(nsarray({"apple", "fig", "pear"})));
    // Sorting uses natural comparison: strings alphabetically, and numbers numerically even when
    // integers and floating-point values are mixed.
    EXPECT_TRUE(sortedArray(nsarray({3, 1.5, 2}))->isEqual(nsarray({1.5, 2, 3})));
    // An empty array gives null instead of throwing.
    EXPECT_EQ(firstObject(NSArray::array()), nullptr);
    EXPECT_TRUE(firstObject(nsarray({"x", "y"}))->isEqual(ns("x")));
    // Deep mutable copying applies to nested arrays as well.
    auto nested = copyDeepMutable(NSArray::arrayWithObjects({ns("t"), NSArray::arrayWithObjects({ns(1)})}));
    EXPECT_TRUE(nested->objectAtIndex(0)->isKindOf<NSMutableString>());
    EXPECT_TRUE(nested->objectAtIndex(1)->isKindOf<NSMutableArray>());
}
