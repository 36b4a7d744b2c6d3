#pragma once
// What the alert view and action sheet adverts share: the title, the cancel button, the further buttons
// and the links that the buttons open, read from the kind's settings ("title", "cancelButtonTitle",
// "otherButtonTitles", "buttonActions"; the arrays as KDictionaryValueTypeNSArray reads them).

#include <vector>

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"

class KAdvert;

struct KAlertAdvertButtons {
    void readFromDictionary(const Ref<NSDictionary>& dictionary);
    // The further buttons' titles in order (entries that are not text give their description).
    std::vector<Ref<NSString>> otherTitles() const;
    // The button with the platform's index was pressed (-1: dismissed in code): its entry of
    // "buttonActions", converted to a URL, is opened outside the application when it is an http or https
    // link that the application can open.
    void runActionAtIndex(KAdvert& advert, NSInteger index) const;

    Ref<NSString> title;
    Ref<NSString> cancelButtonTitle;
    Ref<NSArray> otherButtonTitles;
    Ref<NSArray> buttonActions;
};
