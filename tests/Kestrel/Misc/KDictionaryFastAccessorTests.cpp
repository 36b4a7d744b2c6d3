#include <gtest/gtest.h>

#include "Kestrel/Misc/KDictionaryFastAccessor.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSLiterals.h"

namespace {
Ref<KDictionaryFastAccessor> accessorOver(const Ref<NSMutableDictionary>& dictionary) {
    return KDictionaryFastAccessor::accessorWithDictionary(dictionary);
}
}  // namespace

TEST(KDictionaryFastAccessor, PathReads) {
    auto root = nsdict({{"list", nsarray({"zero", "one", "two"})},
                        {"a", nsdict({{"b", nsdict({{"c", 3}})}, {"scalar", "text"}})},
                        {"KAF", nsdict({{"context", nsarray({nsdict({{"x", true}})})}})}});
    auto accessor = accessorOver(root);
    struct Case {
        const char* path;
        Id expected;
    };
    const Case cases[] = {
        {"list.1", ns("one")},         {"list.3", nullptr},       {"list.-1", nullptr},
        {"list.abc", ns("zero")},      {"a.b.c", ns(3)},          {"a.missing.c", nullptr},
        {"a.scalar.deeper", nullptr},  {"KAF.context.0.x", ns(true)}, {"", nullptr},
        {"list", root->objectForKey("list")},
    };
    for (const Case& c : cases) {
        Id found = accessor->objectForKeyPath(ns(c.path));
        if (c.expected) {
            EXPECT_TRUE(found && found->isEqual(c.expected)) << c.path;
        } else {
            EXPECT_EQ(found, nullptr) << c.path;
        }
    }
}

TEST(KDictionaryFastAccessor, FoundValuesAreCachedAndMissesAreNot) {
    auto root = nsdict({{"a", nsdict({{"b", 1}})}});
    auto accessor = accessorOver(root);
    Id first = accessor->objectForKeyPath(ns("a.b"));
    // Changed behind the accessor's back: the cached path still answers the old object.
    as<NSMutableDictionary>(root->objectForKey("a"))->setObjectForKey(ns(2), "b");
    EXPECT_EQ(accessor->objectForKeyPath(ns("a.b")), first);

    // A miss caches nothing: once written, the same read finds the value.
    EXPECT_EQ(accessor->objectForKeyPath(ns("x.y")), nullptr);
    accessor->setObjectForKeyPath(ns("found"), ns("x.y"));
    EXPECT_TRUE(accessor->objectForKeyPath(ns("x.y"))->isEqual(ns("found")));
}

TEST(KDictionaryFastAccessor, WritesMakeIntermediatesAndGoToTheCallersDictionary) {
    auto root = NSMutableDictionary::dictionary();
    auto accessor = accessorOver(root);
    accessor->setObjectForKeyPath(ns(7), ns("x.y.z"));
    auto x = as<NSMutableDictionary>(root->objectForKey("x"));
    ASSERT_TRUE(x);
    ASSERT_TRUE(x->objectForKey("y")->isKindOf<NSMutableDictionary>());
    EXPECT_TRUE(accessor->objectForKeyPath(ns("x.y.z"))->isEqual(ns(7)));
    accessor->setObjectForKeyPath(ns("top"), ns("single"));
    EXPECT_TRUE(root->objectForKey("single")->isEqual(ns("top")));
    // Through a value that is not a mutable dictionary, or with a nil value: the platform's exception.
    EXPECT_THROW(accessor->setObjectForKeyPath(ns(1), ns("single.deeper")), NSException);
    EXPECT_THROW(accessor->setObjectForKeyPath(nullptr, ns("x.y.w")), NSException);
}

TEST(KDictionaryFastAccessor, WritesInvalidateLeadingAndLongerPaths) {
    auto root = nsdict({{"a", nsdict({{"b", nsdict({{"c", 1}})}, {"bc", 2}, {"other", 3}})}});
    auto accessor = accessorOver(root);
    Id oldA = accessor->objectForKeyPath(ns("a"));
    accessor->objectForKeyPath(ns("a.b"));
    accessor->objectForKeyPath(ns("a.b.c"));
    accessor->objectForKeyPath(ns("a.bc"));
    Id other = accessor->objectForKeyPath(ns("a.other"));

    // Behind the accessor's back, a becomes another dictionary with new values under bc and other; then
    // a.b is written through the accessor, into the new a.
    auto newA = nsdict({{"b", nsdict({{"c", 1}})}, {"bc", 20}, {"other", 30}});
    root->setObjectForKey(newA, "a");
    accessor->setObjectForKeyPath(nsdict({{"c", 10}}), ns("a.b"));

    EXPECT_TRUE(accessor->objectForKeyPath(ns("a.b.c"))->isEqual(ns(10)));
    EXPECT_TRUE(accessor->objectForKeyPath(ns("a.bc"))->isEqual(ns(20)));  // dropped: begins with "a.b"
    EXPECT_EQ(accessor->objectForKeyPath(ns("a.other")), other);            // kept: unrelated
    EXPECT_EQ(accessor->objectForKeyPath(ns("a")), newA);  // the leading path a was dropped: read again
    EXPECT_NE(newA, oldA);
}

TEST(KDictionaryFastAccessor, SetDictionaryRules) {
    auto root = nsdict({{"k", 1}});
    auto accessor = accessorOver(root);
    Id cached = accessor->objectForKeyPath(ns("k"));

    // Equal in content: the current object and the cache stay.
    accessor->setDictionary(nsdict({{"k", 1}}));
    EXPECT_EQ(accessor->dictionary(), root);
    root->setObjectForKey(ns(2), "k");
    EXPECT_EQ(accessor->objectForKeyPath(ns("k")), cached);

    // The same object handed in again after a direct change: the change is seen.
    accessor->setDictionary(root);
    EXPECT_TRUE(accessor->objectForKeyPath(ns("k"))->isEqual(ns(2)));

    // A different dictionary replaces it and empties the cache.
    auto other = nsdict({{"k", 3}});
    accessor->setDictionary(other);
    EXPECT_EQ(accessor->dictionary(), other);
    EXPECT_TRUE(accessor->objectForKeyPath(ns("k"))->isEqual(ns(3)));

    // A memory warning empties the cache too.
    other->setObjectForKey(ns(4), "k");
    accessor->applicationDidReceiveMemoryWarning(nullptr);
    EXPECT_TRUE(accessor->objectForKeyPath(ns("k"))->isEqual(ns(4)));
}

TEST(KDictionaryFastAccessor, WithoutADictionaryReadsNilAndIgnoresWrites) {
    auto accessor = make<KDictionaryFastAccessor>();
    accessor->init();
    accessor->setObjectForKeyPath(ns(1), ns("a.b"));
    EXPECT_EQ(accessor->objectForKeyPath(ns("a.b")), nullptr);
    EXPECT_EQ(accessor->objectForKeyPath(ns("a")), nullptr);
}

TEST(KDictionaryFastAccessor, OtherSeparatorsAndDescription) {
    auto root = nsdict({{"a", nsdict({{"b", 1}})}});
    auto accessor = accessorOver(root);
    accessor->setSeparator(ns("/"));
    EXPECT_TRUE(accessor->objectForKeyPath(ns("a/b"))->isEqual(ns(1)));
    EXPECT_EQ(accessor->objectForKeyPath(ns("a.b")), nullptr);
    EXPECT_TRUE(accessor->description()->hasSuffix(": [{\n    a =     {\n        b = 1;\n    };\n}]"));
}
