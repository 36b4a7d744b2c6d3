/*
 * Converts a value to a size held in an NSValue: value objects pass unchanged, a dictionary gives
 * width from "width" or "w" and height from "height" or "h", an array its first two elements, and
 * text goes through CGSizeFromString.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryCGSizeValueConverter.h"

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/System/GeometryTypes.h"
#include "Platform/UIKit/UIGeometry.h"

K_DEFINE_CLASS(KDictionaryCGSizeValueConverter)

void KDictionaryCGSizeValueConverter::convertValue() {
    const Id& value = this->value();
    if (isValueObject(value)) return setConvertedValue(value);
    if (auto dictionary = as<NSDictionary>(value)) {
        return setConvertedValue(NSValue::valueWithCGSize(CGSizeMake(floatValueOf(firstEntry(dictionary, {"width", "w"})),
                                                                     floatValueOf(firstEntry(dictionary, {"height", "h"})))));
    }
    // Fewer than two elements give no size; [3, 4, 5] gives 3 by 4 and ignores the third element.
    if (auto array = as<NSArray>(value); array && array->count() >= 2) {
        setConvertedValue(NSValue::valueWithCGSize(
            CGSizeMake(floatValueOf(array->objectAtIndex(0)), floatValueOf(array->objectAtIndex(1)))));
    }
    if (auto text = as<NSString>(value)) setConvertedValue(NSValue::valueWithCGSize(CGSizeFromString(text)));
}
