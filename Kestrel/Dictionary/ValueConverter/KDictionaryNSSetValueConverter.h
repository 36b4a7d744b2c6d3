#pragma once
// Sets: a set itself; the elements of an array, the values of a dictionary; the elements of JSON
// text in square brackets (nil when it is not JSON); other text with a comma split at the commas,
// untrimmed; anything else nil.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryNSSetValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryNSSetValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryNSSetValueConverter() = default;
    void convertValue() override;
};
