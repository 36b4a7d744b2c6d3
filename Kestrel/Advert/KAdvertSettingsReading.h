#pragma once
// How the settings classes read the "advert" dictionary: a value as stored when it is of the property's
// kind, or converted by the dictionary value converter; nil for a missing key, a missing dictionary or a
// value that does not fit. Sizes and times come from the server's plan, so they are bounded as they are
// read, before anything is made from them.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Platform/Foundation/NSDictionary.h"

// The longest side of an advert's view, in points.
inline constexpr double KAdvertMaximumViewDimension = 4096;
// The longest delay or wait that an advert's settings may ask for, in seconds.
inline constexpr double KAdvertMaximumDelay = 3600;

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

// The size under the key (an NSValue holding a CGSize, as KDictionaryValueTypeCGSize converts it); nil
// when there is none, and nil with a log line naming the owner when a side is not a finite number from 0
// to KAdvertMaximumViewDimension.
Ref<NSValue> size(const Ref<NSDictionary>& dictionary, const char* key, const char* owner);

// The seconds under the key, as stored (a number); nil when there is none. A number that is not one (NaN)
// gives nil and one past KAdvertMaximumDelay gives that maximum, each with a log line naming the owner.
Ref<NSNumber> seconds(const Ref<NSDictionary>& dictionary, const char* key, const char* owner);

}  // namespace KAdvertSettingsReading
