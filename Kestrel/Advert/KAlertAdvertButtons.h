#pragma once
// What the alert view and action sheet adverts share: the title, the cancel button, the further buttons
// and the links that the buttons open, read from the kind's settings ("title", "cancelButtonTitle",
// "otherButtonTitles", "buttonActions"; the arrays as KDictionaryValueTypeNSArray reads them). The plan
// chooses them: at most KOutsideAlertMaximumButtons further buttons are kept, and each link is kept only
// when outside input may open it (KAdvertButtonLinks), as the kind reads it; the texts are cut as an alert's
// from outside are (KCappedOutsideText).

#include <vector>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"

class KAdvert;

struct KAlertAdvertButtons {
    // The advert names the log lines of what is refused.
    void readFromDictionary(const Ref<NSDictionary>& dictionary, const KAdvert& advert);
    // The further buttons' titles in order (entries that are not text give their description).
    std::vector<Ref<NSString>> otherTitles() const;
    // The button with the platform's index was pressed (-1: dismissed in code): its link of
    // "buttonActions", when it has one, is opened outside the application when the application can.
    void runActionAtIndex(KAdvert& advert, NSInteger index) const;

    Ref<NSString> title;
    Ref<NSString> cancelButtonTitle;
    Ref<NSArray> otherButtonTitles;
    Ref<NSArray> buttonActions;
};
