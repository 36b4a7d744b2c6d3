/*
 * Accepts only an existing heading and passes it through; every other value, dictionaries
 * included, leaves no converted value.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryCLHeadingValueConverter.h"

#include "Platform/CoreLocation/CLHeading.h"
#include "Platform/Foundation/NSObject.h"

K_DEFINE_CLASS(KDictionaryCLHeadingValueConverter)

void KDictionaryCLHeadingValueConverter::convertValue() {
    if (value() && value()->isKindOf<CLHeading>()) setConvertedValue(value());
}
