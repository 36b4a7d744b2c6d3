/*
 * Turns a value into a set by first gathering an element array from an array, a dictionary's
 * values, JSON array text or comma text. The set is then made from those elements.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryNSSetValueConverter.h"

#include "Kestrel/Dictionary/KOutsideDescription.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSSet.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(KDictionaryNSSetValueConverter)

void KDictionaryNSSetValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<NSSet>()) return setConvertedValue(value);
    // Stays null when no form matches, which leaves the converted value unset.
    Ref<NSArray> elements;
    if (auto array = as<NSArray>(value)) {
        elements = array;
    } else if (auto dictionary = as<NSDictionary>(value)) {
        elements = dictionary->allValues();
    } else if (auto text = as<NSString>(value)) {
        if (isJSONArrayText(text)) {
            elements = as<NSArray>(JSONObjectWithText(text));
        } else if (text->containsString(",")) {
            elements = KOutsideTextComponents(text, ",");
        }
    }
    // Duplicate elements collapse, so "a,a" gives a one-element set.
    if (elements) setConvertedValue(NSSet::setWithArray(elements));
}
