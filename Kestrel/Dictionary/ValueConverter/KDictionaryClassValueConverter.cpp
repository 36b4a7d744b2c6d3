#include "Kestrel/Dictionary/ValueConverter/KDictionaryClassValueConverter.h"

void KDictionaryClassValueConverter::convertValue() {
    const Id& value = this->value();
    if (auto name = as<NSString>(value)) return setConvertedValue(NSClassFromString(name));
    setConvertedValue(value);
}
