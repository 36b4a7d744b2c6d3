/*
 * Bounds sizes and delays from the plan as they are read: a size with a side out of range is
 * dropped whole, while a delay past the maximum is clamped rather than dropped.
 */
#include "Kestrel/Advert/KAdvertSettingsReading.h"

#include <cmath>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSLog.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSValue.h"

namespace KAdvertSettingsReading {

Ref<NSValue> size(const Ref<NSDictionary>& dictionary, const char* key, const char* owner) {
    Ref<NSValue> value = converted<NSValue>(dictionary, key, KDictionaryValueTypeCGSize);
    if (!value) return nullptr;
    CGSize size = value->CGSizeValue();
    auto fits = [](double side) { return side >= 0 && side <= KAdvertMaximumViewDimension; };  // NaN fails
    // Infinity also fails, being above the maximum; for example, {320, 5000} is refused as a whole
    // even though its width fits.
    if (fits(size.width) && fits(size.height)) return value;
    NSLog("%s: the size \"%s\" {%g, %g} is refused: each side must be from 0 to %g points", owner, key,
          size.width, size.height, KAdvertMaximumViewDimension);
    return nullptr;
}

Ref<NSNumber> seconds(const Ref<NSDictionary>& dictionary, const char* key, const char* owner) {
    Ref<NSNumber> value = stored<NSNumber>(dictionary, key);
    if (!value) return nullptr;
    double seconds = value->doubleValue();
    // Tested first because NaN fails the comparison below and would otherwise be clamped to the
    // maximum instead of being dropped.
    if (std::isnan(seconds)) {
        NSLog("%s: \"%s\" is not a number of seconds: ignored", owner, key);
        return nullptr;
    }
    // A value at or under the maximum comes back as the stored object; 7200 or infinity gives a
    // new number, 3600.
    if (seconds <= KAdvertMaximumDelay) return value;
    NSLog("%s: \"%s\" of %g seconds is past %g: %g are used", owner, key, seconds, KAdvertMaximumDelay,
          KAdvertMaximumDelay);
    return NSNumber::numberWithDouble(KAdvertMaximumDelay);
}

}  // namespace KAdvertSettingsReading
