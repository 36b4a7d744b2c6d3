#pragma once
#include "Platform/Foundation/NSObject.h"

// Key-value observing of several key paths at once.


// addObserverForKeyPath for each key path of the array, in order, with the same options and context.
void addObserverForKeyPaths(const Ref<NSObject>& object, const Id& observer, const Ref<NSArray>& keyPaths,
                            NSKeyValueObservingOptions options, void* context);
// removeObserverForKeyPath for each key path of the array.
void removeObserverForKeyPaths(const Ref<NSObject>& object, const NSObject* observer, const Ref<NSArray>& keyPaths);
