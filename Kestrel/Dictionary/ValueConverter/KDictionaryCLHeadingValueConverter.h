#pragma once
// Headings: a heading itself; nothing else (a heading is only ever read from the device).

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryCLHeadingValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryCLHeadingValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryCLHeadingValueConverter() = default;
    void convertValue() override;
};
