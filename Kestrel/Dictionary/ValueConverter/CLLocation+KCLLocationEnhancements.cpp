/*
 * Turns locations and headings into plain dictionaries of numbers and a date, and turns a location
 * dictionary back into a location through the shared location converter. A nil location or heading
 * still gives a full dictionary, with every number 0 and no "timestamp". The location keys are the
 * ones that converter reads, so a dictionary made here converts back through
 * locationWithDictionary.
 */
#include "Kestrel/Dictionary/ValueConverter/CLLocation+KCLLocationEnhancements.h"

#include "Kestrel/Dictionary/ValueConverter/KDictionaryValueConverter.h"
#include "Platform/CoreLocation/CLHeading.h"
#include "Platform/CoreLocation/CLLocation.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSDictionary.h"
#include "Platform/Foundation/NSLiterals.h"

Ref<NSDictionary> dictionaryWithCLLocation(const Ref<CLLocation>& location) {
    // A nil location gives the zero coordinate rather than leaving out "coordinate", so a reader
    // finds latitude and longitude either way.
    CLLocationCoordinate2D coordinate = location ? location->coordinate() : CLLocationCoordinate2D{};
    auto dictionary = NSMutableDictionary::dictionary();
    dictionary->setObjectForKey(nsdict({{"latitude", ns(coordinate.latitude)}, {"longitude", ns(coordinate.longitude)}}),
                                "coordinate");
    dictionary->setObjectForKey(ns(location ? location->altitude() : 0.0), "altitude");
    dictionary->setObjectForKey(ns(location ? location->horizontalAccuracy() : 0.0), "horizontalAccuracy");
    dictionary->setObjectForKey(ns(location ? location->verticalAccuracy() : 0.0), "verticalAccuracy");
    // Without a timestamp the location converter lacks one of its four extra entries and rebuilds
    // only latitude and longitude, dropping altitude and both accuracies.
    if (location && location->timestamp()) dictionary->setObjectForKey(location->timestamp(), "timestamp");
    return dictionary;
}

Ref<CLLocation> locationWithDictionary(const Ref<NSDictionary>& dictionary) {
    return KDictionaryValueConverter::convertValueToValueOfType<CLLocation>(dictionary, KDictionaryValueTypeCLLocation);
}

Ref<NSDictionary> dictionaryWithCLHeading(const Ref<CLHeading>& heading) {
    auto dictionary = NSMutableDictionary::dictionary();
    dictionary->setObjectForKey(ns(heading ? heading->magneticHeading() : 0.0), "magneticHeading");
    dictionary->setObjectForKey(ns(heading ? heading->trueHeading() : 0.0), "trueHeading");
    dictionary->setObjectForKey(ns(heading ? heading->headingAccuracy() : 0.0), "headingAccuracy");
    dictionary->setObjectForKey(ns(heading ? heading->x() : 0.0), "x");
    dictionary->setObjectForKey(ns(heading ? heading->y() : 0.0), "y");
    dictionary->setObjectForKey(ns(heading ? heading->z() : 0.0), "z");
    if (heading && heading->timestamp()) dictionary->setObjectForKey(heading->timestamp(), "timestamp");
    return dictionary;
}
