#pragma once
// Classes: a class name gives the class (nil when none has it); every other value is the result as it is.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryClassValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryClassValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryClassValueConverter() = default;
    void convertValue() override;
};
