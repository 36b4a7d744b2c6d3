#pragma once
// Regions: any region itself; a circular region from a dictionary ("centerLatitude",
// "centerLongitude", "radius", "identifier") or an array of those four in that order. An identifier that
// is not text, and an array of fewer than four elements, give nil.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryCLRegionValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryCLRegionValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryCLRegionValueConverter() = default;
    void convertValue() override;
};
