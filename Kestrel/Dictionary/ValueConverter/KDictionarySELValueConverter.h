#pragma once
// Selectors: any NSValue (numbers too) itself; a selector name boxed in an NSValue.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionarySELValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionarySELValueConverter, KDictionaryValueConverter)

protected:
    KDictionarySELValueConverter() = default;
    void convertValue() override;
};
