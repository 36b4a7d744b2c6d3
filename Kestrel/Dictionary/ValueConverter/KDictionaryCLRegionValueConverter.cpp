/*
 * Converts a value to a region. Any region passes through; a dictionary or an array of at least
 * four elements gives a circular region from a centre, a radius and an identifier.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryCLRegionValueConverter.h"

#include "Platform/CoreLocation/CLCircularRegion.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(KDictionaryCLRegionValueConverter)

void KDictionaryCLRegionValueConverter::convertValue() {
    const Id& value = this->value();
    // The region class is looked up by name, as on systems where it may be missing.
    Class regionClass = NSClassFromString("CLRegion");
    if (value && regionClass && value->isKindOfClass(regionClass)) return setConvertedValue(value);
    // Both forms only collect the four raw values here, so the identifier check and the
    // construction below serve both.
    Id latitude, longitude, radius, identifier;
    if (auto dictionary = as<NSDictionary>(value)) {
        latitude = dictionary->objectForKey("centerLatitude");
        longitude = dictionary->objectForKey("centerLongitude");
        radius = dictionary->objectForKey("radius");
        identifier = dictionary->objectForKey("identifier");
    } else if (auto array = as<NSArray>(value)) {
        if (array->count() < 4) return;
        latitude = array->objectAtIndex(0);
        longitude = array->objectAtIndex(1);
        radius = array->objectAtIndex(2);
        identifier = array->objectAtIndex(3);
    } else {
        return;
    }
    // The platform makes no region without an identifier.
    auto name = as<NSString>(identifier);
    // Example: [52.5, 13.4, 100, "home"] gives a circle of radius 100 around 52.5, 13.4; [52.5,
    // 13.4, 100, 7] gives nothing, because its identifier is a number.
    if (!name) return;
    setConvertedValue(CLCircularRegion::regionWithCenterRadiusIdentifier(
        {doubleValueOf(latitude), doubleValueOf(longitude)}, doubleValueOf(radius), name));
}
