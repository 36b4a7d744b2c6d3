#include "Kestrel/Categories/NSUserDefaults+KNSUserDefaultsEnhancements.h"

Id objectForKeyDefaultObject(const Ref<NSUserDefaults>& defaults, const Ref<NSString>& key, const Id& defaultObject) {
    Id stored = defaults ? defaults->objectForKey(key) : nullptr;
    return stored ? stored : defaultObject;
}
