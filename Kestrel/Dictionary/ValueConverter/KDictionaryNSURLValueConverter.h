#pragma once
// URLs: a URL itself; text beginning with "/" as a file URL; "~/Documents/", "~/Documents/Inbox/",
// "~/Library/", "~/Library/Caches/" and "~/tmp/" as files in the application's own folders (a folder
// gets a new "<UUID>.file" in it, missing parent folders are made, and a location leaving its folder
// gives nil, as does one that a link leads out of the home, before any folder is made); other text parsed
// as a URL. A URL is not a use of its file: what reads or writes one confines it (KDictionaryConfinedFiles.h).

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"

class KDictionaryNSURLValueConverter : public KDictionaryValueConverter {
    K_CLASS(KDictionaryNSURLValueConverter, KDictionaryValueConverter)

protected:
    KDictionaryNSURLValueConverter() = default;
    void convertValue() override;
};
