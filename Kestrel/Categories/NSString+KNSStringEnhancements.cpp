/*
 * String helpers built on the platform's UTF-8 and UTF-16 views of a string: URL encoding and
 * decoding, a query-string parser that builds flat or nested dictionaries, splitting into
 * characters, case changes, repetition, white-space tests, UTF-8 conversion, hexadecimal digests
 * and UUIDs. The query parser decodes through URLDecodedString by way of decodedOrAsIs. The
 * camel-case converter reuses the first-character lower-casing, so it raises on empty text the
 * same way. Most functions give nil for a nil string, but titleCaseStringFromCamelCaseString gives
 * an empty mutable string and isWhitespaceOrZeroLength gives YES.
 */
#include "Kestrel/Categories/NSString+KNSStringEnhancements.h"

#include <unicode/uchar.h>

#include "Kestrel/Categories/NSData+KNSDataEnhancements.h"
#include "Kestrel/Misc/KException.h"
#include "Platform/CommonCrypto/CommonDigest.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSCharacterSet.h"
#include "Platform/Foundation/NSData.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSStringUTF.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSUUID.h"

Ref<NSString> URLEncodedString(const Ref<NSString>& string) {
    if (!string) return nullptr;
    // The platform's URL escaping leaves the RFC 2396 unreserved and reserved characters; the reserved
    // "&+,:;=?@" are then encoded too, which leaves letters, digits and -_.!~*'()/$.
    return ns(NSURL::percentEncode(string->utf8(), "!*'()/$"));
}

Ref<NSString> URLDecodedString(const Ref<NSString>& string) {
    if (!string) return nullptr;
    // Replacing the common escapes first and then decoding the rest gives exactly one decoding of every
    // escape, which is what one pass does.
    return NSURL::percentDecode(string->utf8());
}

namespace {

// A failed decoding (nil) falls back to the undecoded text, so a malformed escape such as "%zz" is
// kept literally and the pair is not dropped.
Ref<NSString> decodedOrAsIs(const Ref<NSString>& text) {
    Ref<NSString> decoded = URLDecodedString(text);
    return decoded ? decoded : text;
}

}  // namespace

Ref<NSDictionary> HTTPQueryDictionary(const Ref<NSString>& string, bool flat) {
    if (!string) return nullptr;
    auto result = NSMutableDictionary::dictionary();
    std::string_view text = string->utf8();
    size_t start = 0;
    // The bound includes text.size() so that the last piece is read, whether it follows the final
    // "&" or is the whole text; start then passes the end and the loop stops. An empty string
    // reads one empty piece and gives an empty dictionary.
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view pair = text.substr(start, end - start);
        start = end + 1;
        // Pieces from "&&" or from a trailing "&" are empty and are skipped here.
        if (pair.empty()) continue;
        size_t equals = pair.find('=');
        Ref<NSString> name = ns(pair.substr(0, equals));
        // Only the first "=" splits, so "a=b=c" has the value "b=c"; a pair without "=" has the
        // empty string as its value.
        Ref<NSString> value = decodedOrAsIs(equals == std::string_view::npos ? ns("") : ns(pair.substr(equals + 1)));
        if (flat) {
            // Flat mode decodes the whole name, so an encoded bracket becomes part of the key.
            result->setObjectForKey(value, decodedOrAsIs(name));
            continue;
        }
        // In nested mode the name stays encoded while it is walked, and each piece is decoded on
        // its own. For "a%5Bb%5D%5Bc%5D", the first pass takes "a" as the outer key and "b" as the
        // next key, which leaves "b%5Bc%5D". The second pass takes "b" and leaves "c", the key the
        // value is stored under.
        Ref<NSMutableDictionary> container = result;
        std::string remaining = name->utf8();
        std::string lastKey = remaining;
        for (size_t open; (open = remaining.find("%5B")) != std::string::npos;) {
            Ref<NSString> outerKey = decodedOrAsIs(ns(remaining.substr(0, open)));
            // as<NSMutableDictionary> yields null when a plain value is already stored under that
            // key, and that value is then replaced by a new dictionary.
            auto inner = as<NSMutableDictionary>(container->objectForKey(outerKey));
            if (!inner) {
                inner = NSMutableDictionary::dictionary();
                container->setObjectForKey(inner, outerKey);
            }
            size_t close = remaining.find("%5D", open + 3);
            if (close == std::string::npos) {
                KInvalidArgumentException::exceptionWithArgumentName("self", string, string.get(),
                                                                     SEL("HTTPQueryDictionary:"), nullptr)
                    .raise();
            }
            lastKey = remaining.substr(open + 3, close - open - 3);
            // Text after the closing bracket stays behind the new key, so further brackets are
            // found on the next pass; a name without "%5B" never enters the loop and is used
            // whole.
            remaining = lastKey + remaining.substr(close + 3);
            container = inner;
        }
        container->setObjectForKey(value, decodedOrAsIs(ns(lastKey)));
    }
    // dictionaryWithDictionary copies only the top level into an immutable dictionary.
    return NSDictionary::dictionaryWithDictionary(result);
}

namespace {

// The text's characters as UTF-16 units, a surrogate pair counting as one character.
template <class F>
void forEachCharacter(const std::u16string& units, F f) {
    for (size_t i = 0; i < units.size();) {
        // A high surrogate (D800–DBFF) followed by a low one (DC00–DFFF) counts as one two-unit
        // character; a lone surrogate counts alone.
        size_t length = (units[i] >= 0xD800 && units[i] <= 0xDBFF && i + 1 < units.size() &&
                         units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF)
                            ? 2
                            : 1;
        f(std::u16string_view(units).substr(i, length));
        i += length;
    }
}

Ref<NSString> withFirstCharacterCased(const Ref<NSString>& string, bool upper) {
    if (!string || string->utf8().empty()) {
        throw NSException(NSRangeException, std::string(upper ? "firstCharacterUppercaseString" : "firstCharacterLowerCaseString") +
                                                ": the string is empty");
    }
    const std::string& text = string->utf8();
    size_t index = 0;
    // decode reads the first code point of the UTF-8 text and moves index past its bytes, so
    // text.substr(index) is the unchanged rest.
    auto first = static_cast<UChar32>(NSStringUTF::decode(text, index));
    // ICU's simple case mapping turns one code point into one, so a letter whose upper case is
    // several letters, such as "ß", stays as it is.
    first = upper ? u_toupper(first) : u_tolower(first);
    return ns(NSStringUTF::fromCodePoint(static_cast<char32_t>(first)) + text.substr(index));
}

}  // namespace

Ref<NSArray> characters(const Ref<NSString>& string) {
    if (!string) return nullptr;
    auto result = NSMutableArray::array();
    forEachCharacter(string->utf16(), [&](std::u16string_view c) { result->addObject(NSString::stringWithUTF16(c)); });
    return NSArray::arrayWithArray(result);
}

Ref<NSString> firstCharacterUppercaseString(const Ref<NSString>& string) { return withFirstCharacterCased(string, true); }

Ref<NSString> firstCharacterLowerCaseString(const Ref<NSString>& string) { return withFirstCharacterCased(string, false); }

Ref<NSString> stringByRepeating(const Ref<NSString>& string, int length) {
    if (!string) return nullptr;
    // A zero or negative length returns before the empty-string check, so repeating "" zero times
    // does not raise.
    if (length <= 0) return ns("");
    std::u16string units = string->utf16();
    if (units.empty()) throw NSException(NSInvalidArgumentException, "stringByRepeating: cannot repeat an empty string");
    std::u16string result;
    result.reserve(static_cast<size_t>(length));
    // Each pass appends at most the units still missing: "ab" to length 5 appends "ab", "ab" and
    // then "a", giving "ababa". The cut can split a surrogate pair.
    while (result.size() < static_cast<size_t>(length)) {
        result.append(units, 0, static_cast<size_t>(length) - result.size());
    }
    return NSString::stringWithUTF16(result);
}

bool isWhitespaceOrZeroLength(const Ref<NSString>& string) {
    if (!string) return true;
    // Only the trimmed length is tested, so any non-white character anywhere makes the result NO.
    return string->stringByTrimmingCharactersInSet(NSCharacterSet::whitespaceAndNewlineCharacterSet())->length() == 0;
}

Ref<NSString> stringWithUTF8EncodingData(const Ref<NSData>& data) {
    return data ? NSString::stringWithData(data, NSUTF8StringEncoding) : nullptr;
}

Ref<NSData> dataUsingUTF8Encoding(const Ref<NSString>& string) {
    return string ? string->dataUsingEncoding(NSUTF8StringEncoding) : nullptr;
}

Ref<NSMutableString> titleCaseStringFromCamelCaseString(const Ref<NSString>& string) {
    auto result = NSMutableString::string();
    if (!string) return result;
    std::u16string out;
    Ref<NSCharacterSet> upper = NSCharacterSet::uppercaseLetterCharacterSet();
    forEachCharacter(string->utf16(), [&](std::u16string_view c) {
        // Only single-unit characters are tested against the upper-case set, so a character stored
        // as a surrogate pair never gets a space.
        if (c.size() == 1 && upper->characterIsMember(c[0])) out += u' ';
        out += c;
    });
    result->appendString(NSString::stringWithUTF16(out));
    return result;
}

Ref<NSString> camelCaseStringFromTitleCaseString(const Ref<NSString>& string) {
    if (!string) return nullptr;
    // Text that is empty or only spaces reaches the lower-casing helper empty and raises
    // NSRangeException.
    return firstCharacterLowerCaseString(string->stringByReplacingOccurrencesOfString(ns(" "), ns("")));
}

Ref<NSString> MD5DigestString(const Ref<NSString>& string) {
    if (!string) return nullptr;
    auto digest = CC_MD5(string->utf8());
    return hexadecimalString(NSData::dataWithBytes(digest.data(), digest.size()));
}

Ref<NSString> SHA1DigestString(const Ref<NSString>& string) {
    if (!string) return nullptr;
    auto digest = CC_SHA1(string->utf8());
    return hexadecimalString(NSData::dataWithBytes(digest.data(), digest.size()));
}

Ref<NSString> UUIDString() { return NSUUID::UUID()->UUIDString(); }
