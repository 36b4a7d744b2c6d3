/*
 * Converts a class name to the class it names, or nil when no class has that name; any other
 * value, classes included, passes through unchanged.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryClassValueConverter.h"

#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(KDictionaryClassValueConverter)

void KDictionaryClassValueConverter::convertValue() {
    const Id& value = this->value();
    if (auto name = as<NSString>(value)) return setConvertedValue(NSClassFromString(name));
    setConvertedValue(value);
}
