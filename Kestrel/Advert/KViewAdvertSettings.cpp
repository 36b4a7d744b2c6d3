/*
 * Reads a view advert's settings: first the common ones, then "advertViewSize" as a size checked
 * by KAdvertSettingsReading, which names this class in its log lines.
 */
#include "Kestrel/Advert/KViewAdvertSettings.h"

#include "Kestrel/Advert/KAdvertSettingsReading.h"
#include "Platform/Foundation/NSValue.h"

K_DEFINE_CLASS(KViewAdvertSettings)

void KViewAdvertSettings::initWithDictionary(const Ref<NSDictionary>& dictionary) {
    KAdvertSettings::initWithDictionary(dictionary);
    advertViewSize_ = KAdvertSettingsReading::size(dictionary, "advertViewSize", "KViewAdvertSettings");
}
