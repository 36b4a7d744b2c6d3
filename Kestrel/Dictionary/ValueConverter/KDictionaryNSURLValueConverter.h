#pragma once
// URLs: a URL itself; text beginning with "/" as a file URL; other text parsed as a URL.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryNSURLValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryNSURLValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryNSURLValueConverter() = default;
    void convertValue() override;
};
