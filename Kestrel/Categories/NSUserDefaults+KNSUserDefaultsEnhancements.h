#pragma once
// Reading a user default with a fallback.

#include "Platform/Foundation/Foundation.h"

// The object stored under the key, else the given default.
Id objectForKeyDefaultObject(const Ref<NSUserDefaults>& defaults, const Ref<NSString>& key, const Id& defaultObject);
