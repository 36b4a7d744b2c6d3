#pragma once
// Points: any NSValue (numbers too) itself; a dictionary with "x" and "y"; an array of at least two
// numbers; brace text.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryCGPointValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryCGPointValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryCGPointValueConverter() = default;
    void convertValue() override;
};
