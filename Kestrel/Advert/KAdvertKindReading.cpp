#include "Kestrel/Advert/KAdvertKindReading.h"

#include "Kestrel/Advert/KAdvert.h"
#include "Kestrel/Categories/UIApplication+UIApplicationEnhancements.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"
#include "Platform/UIKit/UIApplication.h"

Ref<NSDictionary> KAdvertKindDictionary(const Ref<NSDictionary>& description, const Ref<NSString>& type) {
    auto advert = description ? as<NSDictionary>(description->objectForKey("advert")) : nullptr;
    return advert ? as<NSDictionary>(advert->objectForKey(type)) : nullptr;
}

bool KAdvertKindBool(const Ref<NSDictionary>& dictionary, const char* key, bool defaultValue) {
    Id value = dictionary ? dictionary->objectForKey(key) : nullptr;
    if (auto number = as<NSNumber>(value)) return number->boolValue();
    if (auto text = as<NSString>(value)) return text->boolValue();
    return defaultValue;
}

bool KAdvertIsAllowedLink(const Ref<NSURL>& url) {
    if (!url || !url->scheme()) return false;
    Ref<NSString> scheme = url->scheme()->lowercaseString();
    return scheme->isEqualToString("http") || scheme->isEqualToString("https");
}

bool KAdvertOpenLinkOutside(KAdvert& advert, const Ref<NSURL>& url) {
    if (!url) return false;
    if (!KAdvertIsAllowedLink(url)) {
        NSLog("%@: refused to open a link of the scheme \"%@\" (only http and https links open)", advert.className(),
              url->scheme());
        return false;
    }
    Ref<UIApplication> application = UIApplication::sharedApplication();
    if (!application->canOpenURL(url)) return false;
    advert.willLeaveApplication();
    openURLQuitApplication(application, url, false);
    return true;
}
