/*
 * Reads a user default with a fallback: a nil defaults object or a missing key gives the given
 * default object.
 */
#include "Kestrel/Categories/NSUserDefaults+KNSUserDefaultsEnhancements.h"

#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSUserDefaults.h"

Id objectForKeyDefaultObject(const Ref<NSUserDefaults>& defaults, const Ref<NSString>& key, const Id& defaultObject) {
    Id stored = defaults ? defaults->objectForKey(key) : nullptr;
    return stored ? stored : defaultObject;
}
