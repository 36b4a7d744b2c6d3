/*
 * Turns a value into a selector boxed in an NSValue; any NSValue, numbers included, passes through
 * unchanged.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionarySELValueConverter.h"

#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"

K_DEFINE_CLASS(KDictionarySELValueConverter)

void KDictionarySELValueConverter::convertValue() {
    const Id& value = this->value();
    // Checked before the string case, so an existing boxed value is never re-made.
    if (isValueObject(value)) return setConvertedValue(value);
    if (auto name = as<NSString>(value)) setConvertedValue(NSValue::valueWithSelector(NSSelectorFromString(name)));
}
