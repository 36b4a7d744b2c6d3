#pragma once
// HTTP download caches: a cache itself; "sharedCache" as the shared cache; a dictionary as a new cache
// with "defaultCachePolicy", "storagePath" (an absolute or "~"-prefixed path, a relative one inside the
// temporary directory; one that would climb out of it with "..", or that lies outside the application's
// home once links are resolved, gives nil) and "shouldRespectCacheControlHeaders".

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryHTTPDownloadCacheValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryHTTPDownloadCacheValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryHTTPDownloadCacheValueConverter() = default;
    void convertValue() override;
};
