// Query strings and URLs from outside: percent-encoding round trips, the query parser, the URL parser
// and appending a query.
#include <cctype>

#include "fuzz/FuzzHarnesses.h"
#include "fuzz/harnesses/FuzzValues.h"
#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"
#include "Kestrel/Categories/NSString+KNSStringEnhancements.h"
#include "Kestrel/Categories/NSURL+KNSURLEnhancements.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/Foundation/Foundation.h"

namespace {

// The characters an encoded text may hold outside an escape: ASCII letters and digits and the
// marks "-_.!~*'()/$"; a bare "%" is judged apart by the loop below.
bool isLeftAsItIs(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
           std::string_view("-_.!~*'()/$").find(c) != std::string_view::npos;
}

// Gives "nil" for a missing string, so that failure messages can print any result.
std::string textOf(const Ref<NSString>& text) { return text ? text->utf8() : "nil"; }

}  // namespace

int fuzzQueryString(const uint8_t* data, size_t size) {
    constexpr const char* kURLName = "query_string";
    Ref<NSString> text = NSString::stringWithBytes(data, size, NSUTF8StringEncoding);
    // Bytes that are not UTF-8 give no string and end the run without a check.
    if (!text) return 0;

    // Encoding leaves only the unreserved characters and escapes, and decodes back to the text.
    Ref<NSString> encoded = URLEncodedString(text);
    const std::string& escaped = encoded->utf8();
    for (size_t i = 0; i < escaped.size(); ++i) {
        if (escaped[i] == '%') {
            // An escape needs two hex digits after its "%": for "a%2F" of size 4, "%" at 1 needs 1
            // + 2 < 4, which holds.
            FUZZ_CHECK(i + 2 < escaped.size() && std::isxdigit(static_cast<unsigned char>(escaped[i + 1])) &&
                           std::isxdigit(static_cast<unsigned char>(escaped[i + 2])),
                       kURLName, "a broken escape in " + escaped);
            // Skips the two digits; with the loop's ++i the next index is past the escape.
            i += 2;
        } else {
            FUZZ_CHECK(isLeftAsItIs(escaped[i]), kURLName, "a character left unescaped in " + escaped);
        }
    }
    Ref<NSString> decoded = URLDecodedString(encoded);
    FUZZ_CHECK(decoded && decoded->isEqualToString(text), kURLName,
               "decoding the encoded text gives " + textOf(decoded) + " for " + text->utf8());
    // Decoding the raw text, which may hold broken escapes, has no result to check: the call only
    // has to return.
    URLDecodedString(text);

    // The flat dictionary of a query writes a query that parses to the same dictionary.
    Ref<NSDictionary> flat = HTTPQueryDictionary(text, true);
    FUZZ_CHECK(flat, kURLName, "no flat dictionary");
    // The flat dictionary is written back as a query and parsed the same way, so writer and parser
    // must agree on every key and value the first parse gave.
    Ref<NSDictionary> again = HTTPQueryDictionary(HTTPQueryString(flat), true);
    FUZZ_CHECK(again && again->isEqual(flat), kURLName,
               "the flat dictionary " + fuzzText(flat) + " came back as " + fuzzText(again));

    // The nested form raises for a "%5B" that is not closed, as it is meant to.
    try {
        Ref<NSDictionary> nested = HTTPQueryDictionary(text, false);
        FUZZ_CHECK(nested, kURLName, "no nested dictionary");
        HTTPQueryString(nested);
    } catch (const KInvalidArgumentException&) {
        // Only KInvalidArgumentException is forgiven, and only for a text holding "%5B"; any other
        // exception leaves the harness.
        FUZZ_CHECK(text->containsString("%5B"), kURLName, "the nested parse raised without an open bracket");
    }
    return 0;
}

int fuzzURL(const uint8_t* data, size_t size) {
    constexpr const char* kURLName = "url";
    Ref<NSString> text = NSString::stringWithBytes(data, size, NSUTF8StringEncoding);
    if (!text) return 0;

    if (Ref<NSURL> url = NSURL::URLWithString(text)) {
        Ref<NSURL> reparsed = NSURL::URLWithString(url->absoluteString());
        // The URL's absolute text must parse back to an equal URL.
        FUZZ_CHECK(reparsed && reparsed->isEqual(url), kURLName, "the URL's own text does not parse to it: " + text->utf8());
        // The results are dropped: these calls only have to return for any URL that parsed.
        url->path();
        url->lastPathComponent();
        url->pathExtension();
        // A query is appended before the fragment, which stays as it was.
        Ref<NSURL> appended = URLByAppendingQuery(url, ns("x=1"));
        FUZZ_CHECK(appended, kURLName, "appending x=1 to " + text->utf8() + " gives no URL");
        FUZZ_CHECK(appended->query() && appended->query()->hasSuffix("x=1"), kURLName,
                   "appending x=1 to " + text->utf8() + " gives the query " + textOf(appended->query()));
        FUZZ_CHECK(textOf(appended->fragment()) == textOf(url->fragment()), kURLName,
                   "appending x=1 to " + text->utf8() + " changes the fragment to " + textOf(appended->fragment()));
        // The path component holds a space, so only its escaped form can reparse; the reparse is
        // not checked.
        if (url->host()) {
            Ref<NSURL> withPath = url->URLByAppendingPathComponent(ns("a b"));
            if (withPath) NSURL::URLWithString(withPath->absoluteString());
        }
    }
    // Made once for all runs; it has a user, port, path, query and fragment, so a relative text
    // can resolve against each part.
    static const Ref<NSURL> base = NSURL::URLWithString(ns("http://user@example.com:8080/a/b/c?q=1#f"));
    if (Ref<NSURL> relative = NSURL::URLWithStringRelativeToURL(text, base)) {
        FUZZ_CHECK(NSURL::URLWithString(relative->absoluteString()), kURLName,
                   "a relative URL's text does not parse: " + relative->absoluteString()->utf8());
    }
    // Only a text starting with "/" is taken as a file path, whose file URL must reparse to the
    // same path.
    if (text->hasPrefix("/")) {
        Ref<NSURL> file = NSURL::fileURLWithPath(text);
        FUZZ_CHECK(file && file->isFileURL(), kURLName, "no file URL for " + text->utf8());
        Ref<NSURL> reparsed = NSURL::URLWithString(file->absoluteString());
        FUZZ_CHECK(reparsed && reparsed->path()->isEqualToString(file->path()), kURLName,
                   "the file URL of " + text->utf8() + " does not parse to its path");
    }
    // Run on the raw bytes for any text; the result is dropped.
    NSURL::percentDecode(text->utf8());
    return 0;
}
