#pragma once
// Views: a view itself (labels, windows and every other view); nothing is built from a description.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryUIViewValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryUIViewValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryUIViewValueConverter() = default;
    void convertValue() override;
};
