#include "Kestrel/Dictionary/ValueConverter/KDictionarySELValueConverter.h"

void KDictionarySELValueConverter::convertValue() {
    const Id& value = this->value();
    if (isValueObject(value)) return setConvertedValue(value);
    if (auto name = as<NSString>(value)) setConvertedValue(NSValue::valueWithSelector(NSSelectorFromString(name)));
}
