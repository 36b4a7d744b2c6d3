#pragma once
// Sizes: any NSValue (numbers too) itself; a dictionary with "width" (or "w") and "height" (or "h");
// an array of at least two numbers; brace text.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryCGSizeValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryCGSizeValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryCGSizeValueConverter() = default;
    void convertValue() override;
};
