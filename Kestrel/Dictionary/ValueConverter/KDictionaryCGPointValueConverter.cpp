/*
 * Converts a value to a point held in an NSValue: values that isValueObject accepts pass
 * unchanged, a dictionary gives "x" and "y", an array its first two elements, and text goes
 * through CGPointFromString.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryCGPointValueConverter.h"

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UIGeometry.h"

K_DEFINE_CLASS(KDictionaryCGPointValueConverter)

void KDictionaryCGPointValueConverter::convertValue() {
    const Id& value = this->value();
    if (isValueObject(value)) return setConvertedValue(value);
    if (auto dictionary = as<NSDictionary>(value)) {
        return setConvertedValue(NSValue::valueWithCGPoint(
            CGPointMake(floatValueOf(dictionary->objectForKey("x")), floatValueOf(dictionary->objectForKey("y")))));
    }
    // An array with fewer than two elements matches neither this case nor the text case, so it
    // leaves no converted value; elements past the second are ignored.
    if (auto array = as<NSArray>(value); array && array->count() >= 2) {
        setConvertedValue(NSValue::valueWithCGPoint(
            CGPointMake(floatValueOf(array->objectAtIndex(0)), floatValueOf(array->objectAtIndex(1)))));
    }
    if (auto text = as<NSString>(value)) setConvertedValue(NSValue::valueWithCGPoint(CGPointFromString(text)));
}
