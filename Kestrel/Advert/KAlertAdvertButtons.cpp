/*
 * Reads an alert advert's button settings into the struct's four fields, then turns them into
 * button titles and link openings. readFromDictionary must run first; otherTitles and
 * runActionAtIndex only read the fields it set. A null dictionary passes nil to each reader.
 */
#include "Kestrel/Advert/KAlertAdvertButtons.h"

#include "Kestrel/Advert/KAdvert.h"
#include "Kestrel/Advert/KAdvertKindReading.h"
#include "Kestrel/Dictionary/KOutsideDescription.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSURL.h"

void KAlertAdvertButtons::readFromDictionary(const Ref<NSDictionary>& dictionary, const KAdvert& advert) {
    title = KCappedOutsideText(dictionary ? as<NSString>(dictionary->objectForKey("title")) : nullptr);
    cancelButtonTitle = KCappedOutsideText(dictionary ? as<NSString>(dictionary->objectForKey("cancelButtonTitle")) : nullptr);
    otherButtonTitles = KAdvertKindValue<NSArray>(dictionary, "otherButtonTitles", KDictionaryValueTypeNSArray);
    // Example: if the cap were 5, an array of 8 titles logs "8 further buttons" and keeps only
    // entries 0 to 4.
    if (otherButtonTitles && otherButtonTitles->count() > KOutsideAlertMaximumButtons) {
        NSLog("%@: %lu further buttons, only the first %u are kept", advert.className(),
              (unsigned long)otherButtonTitles->count(), KOutsideAlertMaximumButtons);
        otherButtonTitles = otherButtonTitles->subarrayWithRange(NSMakeRange(0, KOutsideAlertMaximumButtons));
    }
    // The count of links need not match the count of titles, because runActionAtIndex checks the
    // index against this array's own count.
    buttonActions = KAdvertButtonLinks(
        KAdvertKindValue<NSArray>(dictionary, "buttonActions", KDictionaryValueTypeNSArray), advert);
}

std::vector<Ref<NSString>> KAlertAdvertButtons::otherTitles() const {
    std::vector<Ref<NSString>> titles;
    if (!otherButtonTitles) return titles;
    // Each entry keeps its place in the list. Text is used as it is, and any other value gives its
    // log description, capped like text.
    for (const Id& entry : *otherButtonTitles) {
        auto text = as<NSString>(entry);
        // A description of any size or depth is written only as far as a title may go.
        titles.push_back(KCappedOutsideText(text ? text : NSLogDescription(entry)));
    }
    return titles;
}

void KAlertAdvertButtons::runActionAtIndex(KAdvert& advert, NSInteger index) const {
    // A negative index (-1 from a dismissal in code) or an index past the last link does nothing.
    if (!buttonActions || index < 0 || NSUInteger(index) >= buttonActions->count()) return;
    KAdvertOpenLinkOutside(advert, as<NSURL>(buttonActions->objectAtIndex(NSUInteger(index))));
}
