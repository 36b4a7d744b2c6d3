#pragma once
// What the advert kinds that draw themselves (web pages, alerts, action sheets) share: reading their own
// settings and opening a link that the server chose outside the application.

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Platform/Foundation/NSDictionary.h"

class KAdvert;

// The dictionary of a kind's own settings in an advert description: "advert", then the kind's type
// string; nil when either is missing or not a dictionary.
Ref<NSDictionary> KAdvertKindDictionary(const Ref<NSDictionary>& description, const Ref<NSString>& type);

// The value under the key converted by the dictionary value converter; nil when absent or when it does
// not convert.
template <class T>
Ref<T> KAdvertKindValue(const Ref<NSDictionary>& dictionary, const char* key, const Ref<NSString>& valueType) {
    Id value = dictionary ? dictionary->objectForKey(key) : nullptr;
    return value ? KDictionaryValueConverter::convertValueToValueOfType<T>(value, valueType) : nullptr;
}

// The key's boolean value (a number, or text as NSString's boolValue reads it); the default when the
// key is absent or holds neither.
bool KAdvertKindBool(const Ref<NSDictionary>& dictionary, const char* key, bool defaultValue);

// Whether a link chosen by the server may be loaded or opened: its scheme is http or https.
bool KAdvertIsAllowedLink(const Ref<NSURL>& url);

// A link chosen by the server, opened outside the application when it is allowed and the application
// can open it: the advert reports that the user leaves, then the URL is handed to the platform (without
// quitting). YES when opened; a refused link is logged.
bool KAdvertOpenLinkOutside(KAdvert& advert, const Ref<NSURL>& url);
