/*
 * Helpers that self-drawing kinds call while reading their settings and when a link is followed.
 * They read a kind's own dictionary and its booleans, judge whether a link may load or open, and
 * turn button entries into URLs or NSNull placeholders, logging each refused link through one
 * private helper that skips empty entries.
 */
#include "Kestrel/Advert/KAdvertKindReading.h"

#include "Kestrel/Advert/KAdvert.h"
#include "Kestrel/Categories/UIApplication+UIApplicationEnhancements.h"
#include "Kestrel/Dictionary/KOutsideDescription.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/UIKit/UIApplication.h"

Ref<NSDictionary> KAdvertKindDictionary(const Ref<NSDictionary>& description, const Ref<NSString>& type) {
    auto advert = description ? as<NSDictionary>(description->objectForKey("advert")) : nullptr;
    // Both levels must be dictionaries; for example, "advert" holding an array gives nil.
    return advert ? as<NSDictionary>(advert->objectForKey(type)) : nullptr;
}

namespace {
// A link that outside input may not open, named by its scheme; an empty entry (a button without a link)
// is no refusal.
void logRefusedLink(const KAdvert& advert, const Id& link) {
    auto text = as<NSString>(link);
    // Nil, NSNull and empty text mean a button without a link, not a refusal, so nothing is logged
    // for them.
    if (!link || link->isKindOf<NSNull>() || (text && text->length() == 0)) return;
    Ref<NSURL> url = text ? NSURL::URLWithString(text) : as<NSURL>(link);
    NSLog("%@: refused to open a link of the scheme \"%@\" (only http, https and the application's own links open)",
          advert.className(), NSLogDescription(url ? url->scheme() : nullptr));
}
}  // namespace

bool KAdvertKindBool(const Ref<NSDictionary>& dictionary, const char* key, bool defaultValue) {
    Id value = dictionary ? dictionary->objectForKey(key) : nullptr;
    // A number is checked before text; any other kind of value, an array for example, gives the
    // default.
    if (auto number = as<NSNumber>(value)) return number->boolValue();
    if (auto text = as<NSString>(value)) return text->boolValue();
    return defaultValue;
}

bool KAdvertIsAllowedLink(const Ref<NSURL>& url) {
    if (!url || !url->scheme()) return false;
    // Compared in lower case, so "HTTPS" is allowed; a URL with no scheme was already refused
    // above.
    Ref<NSString> scheme = url->scheme()->lowercaseString();
    return scheme->isEqualToString("http") || scheme->isEqualToString("https");
}

bool KAdvertOpenLinkOutside(KAdvert& advert, const Ref<NSURL>& url) {
    if (!url) return false;
    // The outside-input rule is checked before asking the application, so a refused link is logged
    // even when the application could open it.
    if (!KOutsideInputMayOpenURL(url)) {
        logRefusedLink(advert, url);
        return false;
    }
    Ref<UIApplication> application = UIApplication::sharedApplication();
    if (!application->canOpenURL(url)) return false;
    // Reported only when the open will go ahead, and before the URL is handed over.
    advert.willLeaveApplication();
    openURLQuitApplication(application, url, false);
    return true;
}

Ref<NSArray> KAdvertButtonLinks(const Ref<NSArray>& entries, const KAdvert& advert) {
    if (!entries) return nullptr;
    auto links = NSMutableArray::arrayWithCapacity(entries->count());
    for (const Id& entry : *entries) {
        Ref<NSURL> url = KOutsideLinkURL(entry);
        if (!url) logRefusedLink(advert, entry);
        // NSNull keeps the slot, so button i still maps to links[i]; for example, three entries
        // with the middle one refused give [url, NSNull, url].
        links->addObject(url ? Id(url) : Id(NSNull::null()));
    }
    return links;
}
