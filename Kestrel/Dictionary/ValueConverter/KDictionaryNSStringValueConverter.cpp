#include "Kestrel/Dictionary/ValueConverter/KDictionaryNSStringValueConverter.h"

K_DEFINE_CLASS(KDictionaryNSStringValueConverter)

void KDictionaryNSStringValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<NSString>()) return setConvertedValue(value);
    if (auto number = as<NSNumber>(value)) setConvertedValue(number->stringValue());
}
