/*
 * Turns a value into an array, trying array, dictionary, set and then text, in that order; the
 * first matching form decides the result.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryNSArrayValueConverter.h"

#include "Kestrel/Dictionary/KOutsideDescription.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(KDictionaryNSArrayValueConverter)

void KDictionaryNSArrayValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<NSArray>()) return setConvertedValue(value);
    // The order of the values follows allValues and is not sorted.
    if (auto dictionary = as<NSDictionary>(value)) return setConvertedValue(dictionary->allValues());
    if (auto set = as<NSSet>(value)) return setConvertedValue(set->allObjects());
    auto text = as<NSString>(value);
    if (!text) return;
    // JSON that fails to parse, or parses to something other than an array, gives nil through the
    // cast.
    if (isJSONArrayText(text)) return setConvertedValue(as<NSArray>(JSONObjectWithText(text)));
    // Text with neither brackets nor a comma gives nothing, so "a" is not a one-element array. "a,
    // b" gives "a" and " b".
    if (text->containsString(",")) setConvertedValue(KOutsideTextComponents(text, ","));
}
