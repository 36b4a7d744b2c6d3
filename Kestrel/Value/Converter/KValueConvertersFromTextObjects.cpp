// The converters from texts, selectors and arrays to URLs, arrays, dictionaries, classes and selectors.
#include "Kestrel/Value/Converter/KValueConvertersFromTextPrivate.h"

#include "Kestrel/Categories/NSString+KNSStringEnhancements.h"
#include "Kestrel/Dictionary/KOutsideDescription.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/NSJSONSerialization.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/Foundation/NSValue.h"

using kvalue_text::trimmed;

K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToNSURL, KValueTypeNSString, KValueTypeNSURL)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToNSArray, KValueTypeNSString, KValueTypeNSArray)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToNSDictionary, KValueTypeNSString, KValueTypeNSDictionary)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToClass, KValueTypeNSString, KValueTypeClass)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSStringToSEL, KValueTypeNSString, KValueTypeSEL)
K_DEFINE_VALUE_CONVERTER(KValueConverterSELToNSString, KValueTypeSEL, KValueTypeNSString)
K_DEFINE_VALUE_CONVERTER(KValueConverterNSArrayToNSDictionary, KValueTypeNSArray, KValueTypeNSDictionary)

namespace {
// JSON text handed to the reader as UTF-8; nil, with the reader's complaint logged, when it refuses it.
Id JSONObjectFromText(const Ref<NSString>& text, const char* converter) {
    Ref<NSError> error;
    // The text is encoded as UTF-8 and read with no options, so the top level must be an array or
    // a dictionary and the objects come back immutable.
    Id object = NSJSONSerialization::JSONObjectWithData(dataUsingUTF8Encoding(text), NSJSONReadingOptions(0), &error);
    // A fixed text stands in when the reader gives no error, so the log line always names the
    // converter and a reason.
    if (!object) NSLog("%s: %@", converter, error ? Id(error) : Id(ns("unreadable JSON")));
    return object;
}
}  // namespace

Id KValueConverterNSStringToNSURL::convertValue(const Id& input) {
    auto text = as<NSString>(input);
    if (!text) return nullptr;
    text = trimmed(text);
    // Empty or all-space text gives nil before either URL maker runs.
    if (text->length() == 0) return nullptr;
    if (text->hasPrefix("/")) return NSURL::fileURLWithPath(text);
    return NSURL::URLWithString(text);
}

Id KValueConverterNSStringToNSArray::convertValue(const Id& input) {
    auto text = as<NSString>(input);
    if (!text) return nullptr;
    text = trimmed(text);
    // Both brackets are needed: "[1, 2]" goes to the JSON reader, while "[1, 2" falls through to
    // the comma split.
    if (text->hasPrefix("[") && text->hasSuffix("]")) {
        return as<NSArray>(JSONObjectFromText(text, "KValueConverterNSStringToNSArray"));
    }
    // Without a comma the text is not split, so "a" gives nil rather than a one-element array;
    // "a,b" goes on.
    if (text->rangeOfString(",").location == NSUInteger(NSNotFound)) return nullptr;
    return KOutsideTextComponents(text, ",");
}

Id KValueConverterNSStringToNSDictionary::convertValue(const Id& input) {
    auto text = as<NSString>(input);
    if (!text) return nullptr;
    text = trimmed(text);
    if (!text->hasPrefix("{") || !text->hasSuffix("}")) return nullptr;
    return as<NSDictionary>(JSONObjectFromText(text, "KValueConverterNSStringToNSDictionary"));
}

Id KValueConverterNSStringToClass::convertValue(const Id& input) {
    auto text = as<NSString>(input);
    // Passed untrimmed, unlike the selector text, so surrounding spaces stay part of the name.
    return text ? NSClassFromString(text) : nullptr;
}

Id KValueConverterNSStringToSEL::convertValue(const Id& input) {
    auto text = as<NSString>(input);
    if (!text) return nullptr;
    text = trimmed(text);
    // Empty text after trimming gives nil instead of a selector of no name.
    return text->length() > 0 ? NSValue::valueWithSelector(NSSelectorFromString(text)) : nullptr;
}

Id KValueConverterSELToNSString::convertValue(const Id& input) {
    auto boxed = as<NSValue>(input);
    // Only an NSValue holding a selector is read; any other boxed value gives nil.
    return boxed && boxed->holds<SEL>() ? NSStringFromSelector(boxed->selectorValue()) : nullptr;
}

Id KValueConverterNSArrayToNSDictionary::convertValue(const Id& input) {
    auto array = as<NSArray>(input);
    if (!array) return nullptr;
    auto dictionary = NSMutableDictionary::dictionaryWithCapacity(array->count());
    int index = 0;
    // Keys are decimal texts of each element's position: three elements give "0", "1" and "2".
    for (const Id& element : *array) dictionary->setObjectForKey(element, NSString::stringWithFormat("%d", index++));
    return dictionary;
}
