#pragma once
// Dates: a date itself; a number of seconds since 1970; "NOW", "NOW+s" and "NOW-s" in any case; a
// wholly numeric text as seconds since 1970; any other text as strict ISO 8601 (nil when it is not).
// Seconds that are not finite give nil.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryNSDateValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryNSDateValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryNSDateValueConverter() = default;
    void convertValue() override;
};
