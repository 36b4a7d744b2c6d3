#pragma once
// Numbers: a number itself; the double value of a string (its leading numeric part, 0 without one).

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryNSNumberValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryNSNumberValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryNSNumberValueConverter() = default;
    void convertValue() override;
};
