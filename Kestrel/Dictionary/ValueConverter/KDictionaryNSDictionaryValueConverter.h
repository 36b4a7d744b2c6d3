#pragma once
// Dictionaries: a dictionary itself; an array as a dictionary from the numbers 0, 1, ... to its
// elements; JSON text in braces (nil when it is not JSON); anything else nil.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryNSDictionaryValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryNSDictionaryValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryNSDictionaryValueConverter() = default;
    void convertValue() override;
};
