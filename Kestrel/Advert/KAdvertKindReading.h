#pragma once
// What the advert kinds that draw themselves (web pages, alerts, action sheets) share: reading their own
// settings and opening a link that the server chose outside the application.
//
// Every advert description comes from outside (the server's advert plan, and the entries of a waterfall
// within it). The kinds clean what they read where they read it, in their initWithDictionary, since only
// a kind knows which of its keys are links or alerts and every road to an advert (the advert manager, a
// waterfall, a screen) passes through the factory to the kind: an alert description is used as its
// cleaned copy (KCleanedOutsideAlertDescription), a button's link only when outside input may open it,
// and the links that a page's user follows are judged when they are followed.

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

// Whether a page chosen by the server may load in an advert's web view: its scheme is http or https.
bool KAdvertIsAllowedLink(const Ref<NSURL>& url);

// A link chosen by the server, opened outside the application when outside input may open it (http,
// https or one of the application's own schemes, KOutsideInputMayOpenURL) and the application can open
// it: the advert reports that the user leaves, then the URL is handed to the platform (without quitting).
// YES when opened; a refused link is logged.
bool KAdvertOpenLinkOutside(KAdvert& advert, const Ref<NSURL>& url);

// The links of "buttonActions" as the kind keeps them: each entry (a URL, or text as
// KDictionaryValueTypeNSURL reads it) becomes its URL when outside input may open it, else NSNull, so
// that every button keeps its index; each refused entry is logged. nil for nil.
Ref<NSArray> KAdvertButtonLinks(const Ref<NSArray>& entries, const KAdvert& advert);
