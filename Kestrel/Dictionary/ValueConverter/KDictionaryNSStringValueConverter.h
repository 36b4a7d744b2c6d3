#pragma once
// Strings: a string itself; the text of a number.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryNSStringValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryNSStringValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryNSStringValueConverter() = default;
    void convertValue() override;
};
