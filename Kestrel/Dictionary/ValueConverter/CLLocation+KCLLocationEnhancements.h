#pragma once
// Locations and headings as dictionaries: NSDictionary(KCLLocationEnhancements),
// CLLocation(KCLLocationEnhancements) and NSDictionary(KCLHeadingEnhancements).

#include "Platform/CoreLocation/CoreLocationFwd.h"

// "coordinate" ({"latitude", "longitude"}), "altitude", "horizontalAccuracy", "verticalAccuracy" (numbers
// as doubles) and "timestamp" (the date). For nil every number is 0 and "timestamp" is absent.
Ref<NSDictionary> dictionaryWithCLLocation(const Ref<CLLocation>& location);
// The dictionary converted as "KDictionaryValueTypeCLLocation": a dictionary written by
// dictionaryWithCLLocation gives back the same location.
Ref<CLLocation> locationWithDictionary(const Ref<NSDictionary>& dictionary);
// "magneticHeading", "trueHeading", "headingAccuracy", "x", "y", "z" (doubles) and "timestamp". There is
// no way back: the heading converter takes only headings.
Ref<NSDictionary> dictionaryWithCLHeading(const Ref<CLHeading>& heading);
