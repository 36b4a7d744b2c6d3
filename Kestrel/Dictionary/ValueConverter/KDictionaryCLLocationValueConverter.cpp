/*
 * Converts a value to a location. An existing location passes through; a dictionary or an array
 * gives a coordinate, plus altitude, both accuracies and a timestamp when all of them are
 * supplied. Timestamps are read through the date converter, so they take any form that converter
 * accepts.
 */
#include "Kestrel/Dictionary/ValueConverter/KDictionaryCLLocationValueConverter.h"

#include "Platform/CoreLocation/CLLocation.h"
#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSObject.h"

K_DEFINE_CLASS(KDictionaryCLLocationValueConverter)

namespace {
Ref<NSDate> dateOf(const Id& value) {
    return KDictionaryValueConverter::convertValueToValueOfType<NSDate>(value, KDictionaryValueTypeNSDate);
}
}  // namespace

void KDictionaryCLLocationValueConverter::convertValue() {
    const Id& value = this->value();
    if (value && value->isKindOf<CLLocation>()) return setConvertedValue(value);
    if (auto dictionary = as<NSDictionary>(value)) {
        Ref<NSDictionary> coordinates = dictionary;
        if (Id coordinate = dictionary->objectForKey("coordinate")) {
            coordinates = as<NSDictionary>(coordinate);
            // A "coordinate" entry that is not a dictionary gives no location; the top-level
            // latitude and longitude are then not tried.
            if (!coordinates) return;
        }
        CLLocationCoordinate2D coordinate{doubleValueOf(coordinates->objectForKey("latitude")),
                                          doubleValueOf(coordinates->objectForKey("longitude"))};
        Id altitude = dictionary->objectForKey("altitude");
        Id horizontal = dictionary->objectForKey("horizontalAccuracy");
        Id vertical = dictionary->objectForKey("verticalAccuracy");
        Id timestamp = dictionary->objectForKey("timestamp");
        // One missing extra drops all four: {"latitude": 1, "longitude": 2, "altitude": 30} gives
        // a location at 1, 2 without the altitude.
        if (altitude && horizontal && vertical && timestamp) {
            return setConvertedValue(CLLocation::locationWithCoordinate(coordinate, doubleValueOf(altitude),
                                                                        doubleValueOf(horizontal),
                                                                        doubleValueOf(vertical), dateOf(timestamp)));
        }
        return setConvertedValue(CLLocation::locationWithLatitudeLongitude(coordinate.latitude, coordinate.longitude));
    }
    if (auto array = as<NSArray>(value)) {
        if (array->count() < 2) return;
        CLLocationCoordinate2D coordinate{doubleValueOf(array->objectAtIndex(0)), doubleValueOf(array->objectAtIndex(1))};
        // Arrays of two to five elements keep only the coordinate, so [10, 20, 5] gives 10, 20 and
        // ignores the 5. From six elements on, elements 2 to 5 are the altitude, the horizontal
        // and vertical accuracies, and the timestamp.
        if (array->count() >= 6) {
            return setConvertedValue(CLLocation::locationWithCoordinate(
                coordinate, doubleValueOf(array->objectAtIndex(2)), doubleValueOf(array->objectAtIndex(3)),
                doubleValueOf(array->objectAtIndex(4)), dateOf(array->objectAtIndex(5))));
        }
        setConvertedValue(CLLocation::locationWithLatitudeLongitude(coordinate.latitude, coordinate.longitude));
    }
}
