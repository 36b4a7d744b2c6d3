#include "Kestrel/Dictionary/ValueConverter/KDictionarySELValueConverter.h"

K_DEFINE_CLASS(KDictionarySELValueConverter)

void KDictionarySELValueConverter::convertValue() {
    const Id& value = this->value();
    if (isValueObject(value)) return setConvertedValue(value);
    if (auto name = as<NSString>(value)) setConvertedValue(NSValue::valueWithSelector(NSSelectorFromString(name)));
}
