#include "Kestrel/Advert/KAlertAdvertButtons.h"

#include "Kestrel/Advert/KAdvert.h"
#include "Kestrel/Advert/KAdvertKindReading.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"

void KAlertAdvertButtons::readFromDictionary(const Ref<NSDictionary>& dictionary) {
    title = dictionary ? as<NSString>(dictionary->objectForKey("title")) : nullptr;
    cancelButtonTitle = dictionary ? as<NSString>(dictionary->objectForKey("cancelButtonTitle")) : nullptr;
    otherButtonTitles = KAdvertKindValue<NSArray>(dictionary, "otherButtonTitles", KDictionaryValueTypeNSArray);
    buttonActions = KAdvertKindValue<NSArray>(dictionary, "buttonActions", KDictionaryValueTypeNSArray);
}

std::vector<Ref<NSString>> KAlertAdvertButtons::otherTitles() const {
    std::vector<Ref<NSString>> titles;
    if (!otherButtonTitles) return titles;
    for (const Id& entry : *otherButtonTitles) {
        auto text = as<NSString>(entry);
        titles.push_back(text ? text : entry->description());
    }
    return titles;
}

void KAlertAdvertButtons::runActionAtIndex(KAdvert& advert, NSInteger index) const {
    if (!buttonActions || index < 0 || NSUInteger(index) >= buttonActions->count()) return;
    Id entry = buttonActions->objectAtIndex(NSUInteger(index));
    KAdvertOpenLinkOutside(advert, KDictionaryValueConverter::convertValueToValueOfType<NSURL>(entry, KDictionaryValueTypeNSURL));
}
