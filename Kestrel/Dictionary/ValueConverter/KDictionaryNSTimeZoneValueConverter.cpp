/*
 * Turns a value into a time zone from a zone, a number of seconds from GMT, or text. Text is tried
 * first as a keyword, then as a zone name, then as an abbreviation.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryNSTimeZoneValueConverter.h"

#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSTimeZone.h"

K_DEFINE_CLASS(KDictionaryNSTimeZoneValueConverter)

void KDictionaryNSTimeZoneValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<NSTimeZone>()) return setConvertedValue(value);
    if (auto number = as<NSNumber>(value)) {
        // Example: 3600 gives the zone one hour east of GMT.
        return setConvertedValue(NSTimeZone::timeZoneForSecondsFromGMT(number->integerValue()));
    }
    auto text = as<NSString>(value);
    if (!text) return;
    // The keywords are matched exactly and before any lookup, so they are never taken as zone
    // names.
    if (text->isEqualToString("system")) return setConvertedValue(NSTimeZone::systemTimeZone());
    if (text->isEqualToString("default")) return setConvertedValue(NSTimeZone::defaultTimeZone());
    if (text->isEqualToString("local")) return setConvertedValue(NSTimeZone::localTimeZone());
    Ref<NSTimeZone> zone = NSTimeZone::timeZoneWithName(text);
    // An abbreviation is tried only when the name lookup fails; when both fail, the result is nil.
    setConvertedValue(zone ? zone : NSTimeZone::timeZoneWithAbbreviation(text));
}
