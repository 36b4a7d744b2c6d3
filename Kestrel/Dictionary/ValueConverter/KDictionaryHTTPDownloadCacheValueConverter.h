#pragma once
// HTTP download caches: a cache itself; "sharedCache" as the shared cache; a dictionary as a new cache
// with "defaultCachePolicy", "storagePath" (an absolute path as it is, a relative one inside the
// temporary directory; one that would climb out of it with ".." gives nil) and
// "shouldRespectCacheControlHeaders".

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryHTTPDownloadCacheValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryHTTPDownloadCacheValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryHTTPDownloadCacheValueConverter() = default;
    void convertValue() override;
};
