/*
 * Adds the presentation delay, read in seconds, to the common advert settings after the base class
 * has read its own keys.
 */
#include "Kestrel/Advert/KModalAdvertSettings.h"

#include "Kestrel/Advert/KAdvertSettingsReading.h"
#include "Platform/Foundation/NSNumber.h"

K_DEFINE_CLASS(KModalAdvertSettings)

void KModalAdvertSettings::initWithDictionary(const Ref<NSDictionary>& dictionary) {
    KAdvertSettings::initWithDictionary(dictionary);
    advertPresentDelay_ = KAdvertSettingsReading::seconds(dictionary, "advertPresentDelay", "KModalAdvertSettings");
}
