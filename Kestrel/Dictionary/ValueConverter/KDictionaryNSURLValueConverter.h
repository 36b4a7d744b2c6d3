#pragma once
// URLs: a URL itself; text beginning with "/" as a file URL; "~/Documents/", "~/Documents/Inbox/",
// "~/Library/", "~/Library/Caches/" and "~/tmp/" as files in the application's own folders (a folder
// gets a new "<UUID>.file" in it, missing parent folders are made, and a location leaving its folder
// gives nil); other text parsed as a URL.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryNSURLValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryNSURLValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryNSURLValueConverter() = default;
    void convertValue() override;
};
