/*
 * Turns a value into a string: an existing string passes through, a number gives its stringValue,
 * and anything else sets nothing.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryNSStringValueConverter.h"

#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(KDictionaryNSStringValueConverter)

void KDictionaryNSStringValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<NSString>()) return setConvertedValue(value);
    if (auto number = as<NSNumber>(value)) setConvertedValue(number->stringValue());
}
