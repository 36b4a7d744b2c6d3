#pragma once
// How the settings classes read the "advert" dictionary: a value as stored when it is of the property's
// kind, or converted by the dictionary value converter; nil for a missing key, a missing dictionary or a
// value that does not fit.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Platform/Foundation/NSDictionary.h"

namespace KAdvertSettingsReading {

template <class T>
Ref<T> stored(const Ref<NSDictionary>& dictionary, const char* key) {
    return dictionary ? as<T>(dictionary->objectForKey(key)) : nullptr;
}

template <class T>
Ref<T> converted(const Ref<NSDictionary>& dictionary, const char* key, const Ref<NSString>& type) {
    Id value = dictionary ? dictionary->objectForKey(key) : nullptr;
    return value ? KDictionaryValueConverter::convertValueToValueOfType<T>(value, type) : nullptr;
}

}  // namespace KAdvertSettingsReading
