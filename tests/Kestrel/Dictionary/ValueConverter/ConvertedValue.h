// What the tests of the configuration's value converters call: a value converted to a type named as the
// configuration names it, through the converters' one entry.
#pragma once

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

namespace kdictionary_converter_tests {

inline Id convert(const Id& value, const Ref<NSString>& type) {
    return KDictionaryValueConverter::convertValueToValueOfType(value, type);
}

template <class T>
Ref<T> convert(const Id& value, const Ref<NSString>& type) {
    return KDictionaryValueConverter::convertValueToValueOfType<T>(value, type);
}

}  // namespace kdictionary_converter_tests
