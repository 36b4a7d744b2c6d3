/*
 * Checks the collection types: their property-list style descriptions and the bounded log form,
 * dictionaries that keep insertion order and copy their keys, the exceptions raised on nil or
 * out-of-range input, copies, equality, sorting and sets. Values are built with the nsarray and
 * nsdict helpers and compared with literal text or counts.
 */
#include <gtest/gtest.h>

#include "Platform/Foundation/Foundation.h"

TEST(Collections, DescriptionsAreOldStylePropertyListText) {
    // A string with a space is quoted and a bare word is not; each element is indented four
    // spaces, and all but the last end with a comma.
    EXPECT_EQ(nsarray({1, "two words", "plain"})->description()->utf8(), "(\n    1,\n    \"two words\",\n    plain\n)");
    EXPECT_EQ(NSArray::array()->description()->utf8(), "(\n)");
    auto nested = nsdict({{"b", 1}, {"a", nsdict({{"x", nsarray({1})}})}});
    // Keys print sorted, a before b, although b went in first; a nested container starts after the
    // key's "=" and four more spaces, and its lines indent one step further.
    EXPECT_EQ(nested->description()->utf8(),
              "{\n"
              "    a =     {\n"
              "        x =         (\n"
              "            1\n"
              "        );\n"
              "    };\n"
              "    b = 1;\n"
              "}");
    EXPECT_EQ(NSSet::setWithObjects({ns("a")})->description()->utf8(), "{(\n    a\n)}");
    // NSNull prints as the quoted text <null>, and a quote inside a string is escaped with a
    // backslash.
    EXPECT_EQ(nsarray({NSNull::null(), "quote\"d"})->description()->utf8(), "(\n    \"<null>\",\n    \"quote\\\"d\"\n)");
}

// A value nested far deeper than the bound, and long: the text stops at the bound, whole characters kept.
TEST(Collections, LogDescriptionsAreBoundedInLengthAndDepthWhileBuilt) {
    Id deep = ns("\u00e9t\u00e9");
    for (int i = 0; i < 600; ++i) deep = nsarray({deep});
    std::string text = NSLogDescription(deep)->utf8();
    // The extra 3 leaves room for a closing "..."; levels past the depth bound print as "(...)",
    // so no run of (depth bound + 2) × 4 spaces can appear.
    EXPECT_LE(text.size(), NSLogDescriptionMaximumLength + 3);
    EXPECT_NE(text.find("(...)"), std::string::npos);
    EXPECT_EQ(text.find(std::string(size_t(NSLogDescriptionMaximumDepth + 2) * 4, ' ')), std::string::npos);

    auto wide = NSMutableArray::array();
    for (int i = 0; i < 100000; ++i) wide->addObject(ns("\u00e9\u00e9\u00e9 \u00e9"));
    text = NSLogDescription(wide)->utf8();
    EXPECT_LE(text.size(), NSLogDescriptionMaximumLength + 3);
    // Each é is two bytes, so a cut at a byte count could split one; the length lands between the
    // bound and the bound plus the three dots.
    EXPECT_GE(text.size(), NSLogDescriptionMaximumLength);
    EXPECT_TRUE(text.ends_with("..."));
    EXPECT_NE(NSString::stringWithUTF8String(text), nullptr);  // valid UTF-8: no character cut in two

    // Within the bounds, the plain description; text is itself, as "%@" writes it; data shows its start.
    auto nested = nsdict({{"a", nsarray({1, "two words"})}});
    EXPECT_EQ(NSLogDescription(nested)->utf8(), nested->description()->utf8());
    EXPECT_EQ(NSLogDescription(ns("two words"))->utf8(), "two words");
    EXPECT_EQ(NSLogDescription(nullptr)->utf8(), "(null)");
    std::string bytes(1 << 20, '\x01');
    // A megabyte of 0x01 bytes is cut to exactly the bound plus "...", with the first bytes shown
    // in groups of four.
    text = NSLogDescription(NSData::dataWithBytes(bytes.data(), bytes.size()))->utf8();
    EXPECT_EQ(text.size(), NSLogDescriptionMaximumLength + 3);
    EXPECT_TRUE(text.starts_with("<01010101 0101"));
    // With a depth bound of 1, the outer two arrays print in full and the third becomes "(...)".
    EXPECT_EQ(NSBoundedDescription(nsarray({nsarray({nsarray({1})})}), 100, 1)->utf8(), "(\n    (\n        (...)\n    )\n)");
}

TEST(Collections, DictionariesKeepInsertionOrderAndFindKeysByText) {
    auto d = NSMutableDictionary::dictionary();
    d->setObjectForKey(ns(1), "zeta");
    d->setObjectForKey(ns(2), "alpha");
    d->setObjectForKey(ns(3), "mid");
    // Setting an existing key replaces its value but keeps its first position, so zeta stays
    // first.
    d->setObjectForKey(ns(4), "zeta");  // replaces in place
    EXPECT_EQ(d->allKeys()->componentsJoinedByString(",")->utf8(), "zeta,alpha,mid");
    EXPECT_TRUE(d->objectForKey("zeta")->isEqual(ns(4)));
    EXPECT_TRUE(d->objectForKey(ns("alpha"))->isEqual(ns(2)));
    d->removeObjectForKey("alpha");
    EXPECT_EQ(d->allKeys()->componentsJoinedByString(",")->utf8(), "zeta,mid");
    EXPECT_TRUE(d->objectForKey("mid")->isEqual(ns(3)));
    EXPECT_EQ(d->objectForKey("alpha"), nullptr);
    EXPECT_EQ(d->count(), 2u);
}

TEST(Collections, KeysAreCopiedSoLaterChangesDoNotMoveThem) {
    auto key = NSMutableString::stringWithUTF8String("k");
    auto d = NSMutableDictionary::dictionary();
    d->setObjectForKey(ns(1), key);
    // The dictionary holds its own copy of "k", so changing the caller's string afterwards leaves
    // the stored key as "k".
    key->appendString("2");
    EXPECT_TRUE(d->objectForKey("k"));
    EXPECT_FALSE(d->objectForKey("k2"));
}

TEST(Collections, NilAndBadIndicesRaiseAsThePlatformDoes) {
    auto a = NSMutableArray::array();
    EXPECT_THROW(a->addObject(nullptr), NSException);
    EXPECT_THROW(a->objectAtIndex(0), NSException);
    // Index 1 is past the empty array's count of 0, so the insert raises.
    EXPECT_THROW(a->insertObjectAtIndex(ns(1), 1), NSException);
    auto d = NSMutableDictionary::dictionary();
    EXPECT_THROW(d->setObjectForKey(nullptr, "k"), NSException);
    EXPECT_THROW(d->setObjectForKey(ns(1), Id()), NSException);
    // Unlike setObjectForKey, a nil value here removes the key, and on an absent key it does
    // nothing.
    d->setValueForKey(nullptr, ns("absent"));  // key-value coding removes instead
    EXPECT_EQ(d->count(), 0u);
}

TEST(Collections, CopiesAndEquality) {
    auto a = nsarray({1, "x", nsdict({{"k", "v"}})});
    // The copy of a mutable array is an immutable snapshot: later additions to a do not reach it.
    Id frozen = a->copy();
    EXPECT_FALSE(frozen->isKindOf<NSMutableArray>());
    EXPECT_TRUE(frozen->isEqual(a));
    a->addObject(ns(2));
    EXPECT_FALSE(frozen->isEqual(a));
    EXPECT_EQ(as<NSArray>(frozen)->count(), 3u);
    auto immutable = NSArray::arrayWithObjects({ns(1)});
    EXPECT_EQ(immutable->copy(), immutable);  // an immutable copy is the object itself
    // Dictionary equality ignores order, and the number 1 equals 1.0.
    EXPECT_TRUE(nsdict({{"a", 1}, {"b", 2}})->isEqual(nsdict({{"b", 2}, {"a", 1.0}})));
    EXPECT_FALSE(nsdict({{"a", 1}})->isEqual(nsdict({{"a", 2}})));
    auto sorted = nsarray({3, 1, 2})->sortedArrayUsingComparator(NSCompareObjects);
    EXPECT_EQ(sorted->componentsJoinedByString(",")->utf8(), "1,2,3");
    EXPECT_THROW(NSCompareObjects(nsarray({}), ns(1)), NSException);
}

TEST(Collections, Sets) {
    auto s = NSMutableSet::set();
    s->addObject(ns("a"));
    // The second "a" is equal to the first and does not add to the count.
    s->addObject(ns("a"));
    s->addObject(ns(1));
    EXPECT_EQ(s->count(), 2u);
    EXPECT_TRUE(s->containsObject(ns(1.0)));
    s->removeObject(ns("a"));
    EXPECT_FALSE(s->containsObject(ns("a")));
    EXPECT_TRUE(NSSet::setWithObjects({ns(1), ns(2)})->isEqual(NSSet::setWithObjects({ns(2), ns(1)})));
}
