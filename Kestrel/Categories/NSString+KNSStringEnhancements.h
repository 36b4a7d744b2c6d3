#pragma once
#include "Platform/Foundation/FoundationFwd.h"

// The library's additions to strings: URL encoding and query parsing, character and case helpers,
// UTF-8 data, digests and UUIDs.


// Percent-encoding of the UTF-8 bytes: only ASCII letters, digits and - _ . ! ~ * ' ( ) / $ stay as they
// are; everything else becomes "%" and two upper-case hexadecimal digits (a space is "%20", never "+").
Ref<NSString> URLEncodedString(const Ref<NSString>& string);
// Percent-decoding (either case of hexadecimal digits); a "+" stays a "+". nil when a "%" is not
// followed by two hexadecimal digits or the decoded bytes are not UTF-8.
Ref<NSString> URLDecodedString(const Ref<NSString>& string);

// Parses a query string (without "?") into an immutable dictionary. Pairs are split at "&" (empty
// pieces are skipped) and at the first "=": the value is all the text after it, and a pair without "="
// has the empty value. Names and values are URL-decoded (text that does not decode is kept as it is).
// Flat: every decoded name is a key, a later pair replacing an earlier one. Nested: a name such as
// "a%5Bb%5D%5Bc%5D" stores the value under c in b in a, creating the dictionaries on the way (a plain
// value standing where a dictionary is needed is replaced by one); brackets are recognised only in
// their encoded form. A "%5B" without a following "%5D" raises KInvalidArgumentException naming "self".
Ref<NSDictionary> HTTPQueryDictionary(const Ref<NSString>& string, bool flat);

// One string per character, in order; a character outside the basic plane (an emoji) stays one
// string of two UTF-16 units rather than two broken halves.
Ref<NSArray> characters(const Ref<NSString>& string);
// The first character upper-cased (lower-cased) followed by the rest. An empty string raises
// NSRangeException.
Ref<NSString> firstCharacterUppercaseString(const Ref<NSString>& string);
Ref<NSString> firstCharacterLowerCaseString(const Ref<NSString>& string);
// The string repeated until the result is exactly `length` UTF-16 units long, the last copy cut; the
// empty string for 0. An empty string asked for a positive length raises NSInvalidArgumentException.
Ref<NSString> stringByRepeating(const Ref<NSString>& string, int length);
// YES for the empty string and for text of only white space and line breaks.
bool isWhitespaceOrZeroLength(const Ref<NSString>& string);
// The string of UTF-8 data; nil when the bytes are not UTF-8.
Ref<NSString> stringWithUTF8EncodingData(const Ref<NSData>& data);
Ref<NSData> dataUsingUTF8Encoding(const Ref<NSString>& string);
// "camelCaseString" -> " camel Case String"... a space before every upper-case letter (the first one
// too): "URLValue" -> " U R L Value". A new mutable string.
Ref<NSMutableString> titleCaseStringFromCamelCaseString(const Ref<NSString>& string);
// "Title Case Words" -> "titleCaseWords": spaces removed, the first character lower-cased.
Ref<NSString> camelCaseStringFromTitleCaseString(const Ref<NSString>& string);
// Lower-case hexadecimal MD5 (32 digits) and SHA-1 (40 digits) digests of all of the UTF-8 bytes.
Ref<NSString> MD5DigestString(const Ref<NSString>& string);
Ref<NSString> SHA1DigestString(const Ref<NSString>& string);
// A new random UUID: 36 characters, upper-case hexadecimal in groups of 8-4-4-4-12.
Ref<NSString> UUIDString();
