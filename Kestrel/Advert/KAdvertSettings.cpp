/*
 * Reads an advert's settings dictionary into its properties, each one on its own: plain values are
 * kept only when already of the property's kind, while dates, locations and colours go through the
 * value converter. A nil dictionary leaves every property nil, which is how init makes empty
 * settings.
 */
#include "Kestrel/Advert/KAdvertSettings.h"

#include "Kestrel/Advert/KAdvertSettingsReading.h"
#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Platform/CoreLocation/CLLocation.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/UIKit/UIColor.h"

K_DEFINE_CLASS(KAdvertSettings)

Ref<KAdvertSettings> KAdvertSettings::settingsWithDictionary(const Ref<NSDictionary>& dictionary) {
    auto settings = make<KAdvertSettings>();
    settings->initWithDictionary(dictionary);
    return settings;
}

void KAdvertSettings::initWithDictionary(const Ref<NSDictionary>& dictionary) {
    using namespace KAdvertSettingsReading;
    // Every property is assigned, so calling this again replaces them all and clears those whose
    // keys are now absent.
    advertPublisherID_ = stored<NSString>(dictionary, "advertPublisherID");
    advertAppID_ = stored<NSString>(dictionary, "advertAppID");
    advertUnitID_ = stored<NSString>(dictionary, "advertUnitID");
    userGender_ = stored<NSNumber>(dictionary, "userGender");
    userDateOfBirth_ = converted<NSDate>(dictionary, "userDateOfBirth", KDictionaryValueTypeNSDate);
    userInterests_ = stored<NSArray>(dictionary, "userInterests");
    keywords_ = stored<NSArray>(dictionary, "keywords");
    deviceLocation_ = converted<CLLocation>(dictionary, "deviceLocation", KDictionaryValueTypeCLLocation);
    testMode_ = stored<NSNumber>(dictionary, "testMode");
    logLevel_ = stored<NSNumber>(dictionary, "logLevel");
    advertBackgroundColor_ =
        converted<UIColor>(dictionary, "advertBackgroundColor", KDictionaryValueTypeUIColor);
    advertRefreshInterval_ = stored<NSNumber>(dictionary, "advertRefreshInterval");
    storeProductParameters_ =
        stored<NSDictionary>(stored<NSDictionary>(dictionary, "storeProduct"), "parameters");
    userInfo_ = stored<NSDictionary>(dictionary, "userInfo");
}
