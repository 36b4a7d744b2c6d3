/*
 * Checks the URL text helpers: percent-encoding and decoding of single texts, HTTPQueryString
 * turning nested dictionaries and arrays into bracketed keys, HTTPQueryDictionary reading such
 * text back either nested or flat, URLByAppendingQuery joining a query to a URL ahead of any
 * fragment, and texts far longer than the log description bound passing through whole. The
 * round-trip test chains these steps: a dictionary is written, appended to a URL, its brackets
 * re-encoded and then parsed, so the writer and the parser must agree on the bracket syntax. Each
 * test builds its own values and no state is shared.
 */
#include <gtest/gtest.h>

#include <string>

#include "Kestrel/Categories/NSArray+KNSArrayEnhancements.h"
#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Kestrel/Categories/NSString+KNSStringEnhancements.h"
#include "Kestrel/Categories/NSURL+KNSURLEnhancements.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSURL.h"

namespace {

// Each pair is checked in both directions, so the encoder must give exactly these escapes with
// uppercase hex, and the decoder must turn them back. The marks -_.!~*'()/$ and ~ pass through
// unchanged.
TEST(URLText, EncodingAndDecoding) {
    const std::pair<const char*, const char*> encoded[] = {
        {"a b&c=d", "a%20b%26c%3Dd"},
        {"\u00e9", "%C3%A9"},
        {"~/x.y_(1)", "~/x.y_(1)"},
        {"-_.!~*'()/$", "-_.!~*'()/$"},
        {"+,:;?@#%\"<>[]{}\\^`|\n", "%2B%2C%3A%3B%3F%40%23%25%22%3C%3E%5B%5D%7B%7D%5C%5E%60%7C%0A"},
    };
    for (const auto& [plain, text] : encoded) {
        EXPECT_EQ(URLEncodedString(ns(plain))->utf8(), text) << plain;
        EXPECT_EQ(URLDecodedString(ns(text))->utf8(), plain) << text;
    }
    // Lowercase hex digits decode as well, so %2b and %2B both give a plus sign.
    EXPECT_EQ(URLDecodedString(ns("%2b%2B"))->utf8(), "++");
    // A literal plus sign is kept and is not turned into a space, so this is not form decoding.
    EXPECT_EQ(URLDecodedString(ns("1+2"))->utf8(), "1+2");
    // A percent sign without two hex digits after it makes the whole decode fail with nullptr
    // rather than keeping the sign.
    EXPECT_EQ(URLDecodedString(ns("100%")), nullptr);
    EXPECT_EQ(URLDecodedString(ns("%C3")), nullptr);  // not UTF-8
}

TEST(QueryString, WritingNestedContainers) {
    struct Case {
        Ref<NSDictionary> dictionary;
        const char* expected;
    };
    // An inner key is encoded too, so "b c" becomes b%20c. NSNull as a dictionary value writes an
    // empty value, but inside an array it is written as its description, encoded. An empty array
    // adds no pair yet still takes a slot between separators, so x, list, y gives x=1&&y=1. The
    // expected texts follow the order in which the keys are listed.
    const Case cases[] = {
        {nsdict({{"a", nsdict({{"b", "x y"}})}}), "a[b]=x%20y"},
        {nsdict({{"n", NSNull::null()}}), "n="},
        {nsdict({{"list", nsarray({})}}), ""},
        {nsdict({{"x", 1}, {"list", nsarray({})}, {"y", true}}), "x=1&&y=1"},
        {nsdict({{"a", nsdict({{"b c", 1}})}}), "a[b%20c]=1"},
        {nsdict({{"device", nsdict({{"model", "iPad"}})}, {"ids", nsarray({7, 8})}}), "device[model]=iPad&ids[0]=7&ids[1]=8"},
        {nsdict({{"a", nsarray({NSNull::null(), nsdict({{"k", "v"}})})}}), "a[0]=%3Cnull%3E&a[1][k]=v"},
        {nsdict({}), ""},
    };
    for (const Case& c : cases) EXPECT_EQ(HTTPQueryString(c.dictionary)->utf8(), c.expected) << c.expected;
    // A top-level array uses its indexes as keys. When a prefix is given, as in the next two
    // checks, each key is nested under it as prefix[key].
    EXPECT_EQ(HTTPQueryString(nsarray({"u", "v"}))->utf8(), "0=u&1=v");
    EXPECT_EQ(HTTPQueryString(nsarray({"u"}), ns("p"))->utf8(), "p[0]=u");
    EXPECT_EQ(HTTPQueryString(nsdict({{"k", "v"}}), ns("p"))->utf8(), "p[k]=v");
}

TEST(QueryString, ParsingFlatAndNested) {
    // The brackets arrive encoded as %5B and %5D, and the parser decodes the key before it splits
    // at the brackets.
    auto text = ns("a%5Bb%5D=1&a%5Bc%5D=2");
    // With false, the decoded keys a[b] and a[c] are split and merged under a single "a"
    // dictionary. With true they stay whole, as the next check shows.
    EXPECT_TRUE(HTTPQueryDictionary(text, false)->isEqual(nsdict({{"a", nsdict({{"b", "1"}, {"c", "2"}})}})));
    EXPECT_TRUE(HTTPQueryDictionary(text, true)->isEqual(nsdict({{"a[b]", "1"}, {"a[c]", "2"}})));
    EXPECT_TRUE(HTTPQueryDictionary(ns("a%5Bb%5D%5Bc%5D=1"), false)
                    ->isEqual(nsdict({{"a", nsdict({{"b", nsdict({{"c", "1"}})}})}})));
    // The %20 in the outer key is decoded before splitting, so the outer key is "my list".
    EXPECT_TRUE(HTTPQueryDictionary(ns("my%20list%5Bx%5D=1&my%20list%5By%5D=2"), false)
                    ->isEqual(nsdict({{"my list", nsdict({{"x", "1"}, {"y", "2"}})}})));
    // The value is everything after the first "=", so base64 padding survives; a pair without "=" has
    // an empty value and empty pieces are skipped; a later pair wins.
    EXPECT_TRUE(HTTPQueryDictionary(ns("sig=YWJj==&flag&&x=1&x=2"), true)
                    ->isEqual(nsdict({{"sig", "YWJj=="}, {"flag", ""}, {"x", "2"}})));
    // Empty text gives an empty dictionary, not nullptr.
    EXPECT_EQ(HTTPQueryDictionary(ns(""), false)->count(), 0u);
    // A plain value where a dictionary is needed gives way to the dictionary.
    EXPECT_TRUE(HTTPQueryDictionary(ns("a=1&a%5Bb%5D=2"), false)->isEqual(nsdict({{"a", nsdict({{"b", "2"}})}})));
    // An opening bracket with no closing one raises KInvalidArgumentException, and its reason
    // names the argument self.
    try {
        HTTPQueryDictionary(ns("a%5Bb=1"), false);
        FAIL() << "no exception";
    } catch (const KInvalidArgumentException& e) {
        EXPECT_NE(e.reasonText().find("The argument self"), std::string::npos) << e.reasonText();
    }
}

TEST(QueryString, RoundTripThroughAURL) {
    auto facts = nsdict({{"device", nsdict({{"model", "iPhone 5,1"}, {"name", "Zoë's phone"}})},
                         {"application", nsdict({{"version", "1.2"}, {"ids", nsarray({"a&b", "c=d"})}})}});
    // The existing x=1 is kept and the new pairs follow it, which is why "x" appears among the
    // parsed keys.
    auto url = URLByAppendingQuery(NSURL::URLWithString(ns("http://example.com/check?x=1")), HTTPQueryString(facts));
    ASSERT_NE(url, nullptr);
    // The brackets are written as they are; a URL taken from the platform carries them encoded.
    Ref<NSString> query = url->query()->stringByReplacingOccurrencesOfString(ns("["), ns("%5B"));
    query = query->stringByReplacingOccurrencesOfString(ns("]"), ns("%5D"));
    auto parsed = HTTPQueryDictionary(query, false);
    // The device dictionary comes back equal because all of its values were strings. The dotted
    // path application.ids reaches the nested entry.
    EXPECT_TRUE(objectForKeyPath(parsed, ns("device"))->isEqual(facts->objectForKey("device")));
    // Arrays come back as dictionaries keyed "0" and "1", because their indexes were written as
    // keys. The & and = inside the values survive because they were encoded.
    EXPECT_TRUE(objectForKeyPath(parsed, ns("application.ids"))->isEqual(nsdict({{"0", "a&b"}, {"1", "c=d"}})));
    EXPECT_TRUE(parsed->objectForKey("x")->isEqual(ns("1")));
}

TEST(QueryString, AppendingToURLs) {
    // The query goes before any fragment, a trailing & is not doubled, a ? inside the fragment is
    // left alone, and an empty fragment # survives.
    const std::pair<const char*, const char*> cases[] = {
        {"http://h/p", "http://h/p?x=1"},
        {"http://h/p?a=b", "http://h/p?a=b&x=1"},
        {"http://h/p?a=b&", "http://h/p?a=b&x=1"},
        {"http://h/p#part", "http://h/p?x=1#part"},
        {"http://h/p?a=b#part?c", "http://h/p?a=b&x=1#part?c"},
        {"http://h/p#", "http://h/p?x=1#"},
    };
    for (const auto& [base, expected] : cases) {
        Ref<NSURL> url = URLByAppendingQuery(NSURL::URLWithString(ns(base)), ns("x=1"));
        ASSERT_NE(url, nullptr) << base;
        EXPECT_EQ(url->absoluteString()->utf8(), expected);
        // When either side has no fragment it is compared as "nil", so an empty fragment and a
        // missing one are told apart.
        Ref<NSString> fragment = NSURL::URLWithString(ns(base))->fragment();
        EXPECT_EQ(url->fragment() ? url->fragment()->utf8() : "nil", fragment ? fragment->utf8() : "nil") << base;
    }
    // A query containing a space gives no valid URL, so the result is nullptr instead of an
    // escaped text.
    EXPECT_EQ(URLByAppendingQuery(NSURL::URLWithString(ns("http://h/")), ns("bad query")), nullptr);
}

// Texts that become part of an address, a query or a name are put together whole, however long: a
// formatted text would cut each value at the bound of a description.
TEST(QueryString, LongTextsStayWhole) {
    // Both lengths are multiples of NSLogDescriptionMaximumLength, so any cut at that bound would
    // shorten the result and fail the equality checks.
    const std::string value(3 * NSLogDescriptionMaximumLength, 'v');
    const std::string key(2 * NSLogDescriptionMaximumLength, 'k');
    Ref<NSURL> url = URLByAppendingQuery(NSURL::URLWithString(ns("http://h/p#f")), ns("x=" + value));
    ASSERT_NE(url, nullptr);
    EXPECT_EQ(url->absoluteString()->utf8(), "http://h/p?x=" + value + "#f");
    EXPECT_EQ(HTTPQueryString(nsdict({{"x", value}}))->utf8(), "x=" + value);
    // A long key is checked as well, through the bracketed array form.
    EXPECT_EQ(HTTPQueryString(nsdict({{key, nsarray({1})}}))->utf8(), key + "[0]=1");
    // Only the first v changes to uppercase; the rest of the long text must be kept whole.
    EXPECT_EQ(firstCharacterUppercaseString(ns(value))->utf8(), "V" + value.substr(1));
}

}  // namespace
