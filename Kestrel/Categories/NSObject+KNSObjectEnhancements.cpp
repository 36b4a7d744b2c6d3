/*
 * Adds or removes one key-value observer for each key path of an array, in array order. A nil
 * object or a nil array does nothing.
 */
#include "Kestrel/Categories/NSObject+KNSObjectEnhancements.h"

#include "Platform/Foundation/NSArray.h"
#include "Platform/Foundation/NSString.h"

void addObserverForKeyPaths(const Ref<NSObject>& object, const Id& observer, const Ref<NSArray>& keyPaths,
                            NSKeyValueObservingOptions options, void* context) {
    if (!object || !keyPaths) return;
    // Each element is cast with as<NSString>, and every registration gets the same options and
    // context.
    for (const Id& keyPath : *keyPaths) object->addObserverForKeyPath(observer, as<NSString>(keyPath), options, context);
}

void removeObserverForKeyPaths(const Ref<NSObject>& object, const NSObject* observer, const Ref<NSArray>& keyPaths) {
    if (!object || !keyPaths) return;
    for (const Id& keyPath : *keyPaths) object->removeObserverForKeyPath(observer, as<NSString>(keyPath));
}
