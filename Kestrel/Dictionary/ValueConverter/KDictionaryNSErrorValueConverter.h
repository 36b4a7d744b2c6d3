#pragma once
// Errors: an error itself; a dictionary with "domain", "code" and "userInfo"; an array of domain, code
// and optional user info. Without a text domain, or with fewer than two elements, nil.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryNSErrorValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryNSErrorValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryNSErrorValueConverter() = default;
    void convertValue() override;
};
