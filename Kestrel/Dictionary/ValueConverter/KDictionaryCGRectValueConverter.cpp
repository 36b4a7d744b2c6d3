/*
 * Converts a value to a rectangle held in an NSValue, trying value objects, dictionaries, text and
 * arrays in that order, and returning at the first form that matches. A dictionary holds either
 * nested "origin" and "size" dictionaries or flat keys; an array holds either two pairs or four
 * numbers. A malformed array leaves no converted value rather than a partial rectangle.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryCGRectValueConverter.h"

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UIGeometry.h"

K_DEFINE_CLASS(KDictionaryCGRectValueConverter)

void KDictionaryCGRectValueConverter::convertValue() {
    const Id& value = this->value();
    if (isValueObject(value)) return setConvertedValue(value);
    if (auto dictionary = as<NSDictionary>(value)) {
        auto origin = as<NSDictionary>(dictionary->objectForKey("origin"));
        auto size = as<NSDictionary>(dictionary->objectForKey("size"));
        CGRect rect;
        // The nested form needs both to be dictionaries; when only one is, the flat keys are read
        // from the outer dictionary instead.
        if (origin && size) {
            rect = CGRectMake(floatValueOf(origin->objectForKey("x")), floatValueOf(origin->objectForKey("y")),
                              floatValueOf(firstEntry(size, {"width", "w"})), floatValueOf(firstEntry(size, {"height", "h"})));
        } else {
            rect = CGRectMake(floatValueOf(firstEntry(dictionary, {"x", "originX"})),
                              floatValueOf(firstEntry(dictionary, {"y", "originY"})),
                              floatValueOf(firstEntry(dictionary, {"width", "w", "sizeWidth"})),
                              floatValueOf(firstEntry(dictionary, {"height", "h", "sizeHeight"})));
        }
        return setConvertedValue(NSValue::valueWithCGRect(rect));
    }
    if (auto text = as<NSString>(value)) return setConvertedValue(NSValue::valueWithCGRect(CGRectFromString(text)));
    auto array = as<NSArray>(value);
    if (!array || array->count() < 2) return;
    // An element that is not an array gives nil here and sends the value to the flat form below,
    // so [[1, 2], 5] ends with no rectangle, having fewer than four elements.
    auto origin = as<NSArray>(array->objectAtIndex(0));
    auto size = as<NSArray>(array->objectAtIndex(1));
    // Example: [[1, 2], [3, 4]] gives origin (1, 2) and size (3, 4); [1, 2, 3, 4] has a number
    // first, so it takes the flat form and gives the same rectangle.
    if (origin && size) {
        // [[x, y], [width, height]]; pairs with fewer than two numbers describe no rectangle.
        if (origin->count() < 2 || size->count() < 2) return;
        return setConvertedValue(NSValue::valueWithCGRect(
            CGRectMake(floatValueOf(origin->objectAtIndex(0)), floatValueOf(origin->objectAtIndex(1)),
                       floatValueOf(size->objectAtIndex(0)), floatValueOf(size->objectAtIndex(1)))));
    }
    // A flat array needs all four numbers.
    if (array->count() < 4) return;
    setConvertedValue(NSValue::valueWithCGRect(CGRectMake(floatValueOf(array->objectAtIndex(0)),
                                                          floatValueOf(array->objectAtIndex(1)),
                                                          floatValueOf(array->objectAtIndex(2)),
                                                          floatValueOf(array->objectAtIndex(3)))));
}
