#pragma once
// Arrays: an array itself; a dictionary's values; a set's objects; JSON text in square brackets
// (nil when it is not JSON); other text with a comma split at the commas, untrimmed; anything else nil.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryNSArrayValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryNSArrayValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryNSArrayValueConverter() = default;
    void convertValue() override;
};
