#pragma once
// Time zones: a zone itself; "system", "default" and "local" (exactly); a zone name, else an
// abbreviation; a number of seconds from GMT.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryNSTimeZoneValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryNSTimeZoneValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryNSTimeZoneValueConverter() = default;
    void convertValue() override;
};
