#pragma once
// Locations: a location itself; a dictionary with "coordinate" ("latitude", "longitude") or those two at
// its top level, carrying "altitude", "horizontalAccuracy", "verticalAccuracy" and "timestamp" (a date
// as KDictionaryValueTypeNSDate reads it) only when all four are there; an array of latitude and
// longitude, with altitude, the two accuracies and the time stamp from six elements on. Arrays of fewer
// than two elements, and a "coordinate" that is not a dictionary, give nil.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryCLLocationValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryCLLocationValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryCLLocationValueConverter() = default;
    void convertValue() override;
};
