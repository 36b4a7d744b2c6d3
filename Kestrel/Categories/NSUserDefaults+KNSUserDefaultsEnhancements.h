#pragma once
#include "Platform/Foundation/FoundationFwd.h"

// Reading a user default with a fallback.


// The object stored under the key, else the given default.
Id objectForKeyDefaultObject(const Ref<NSUserDefaults>& defaults, const Ref<NSString>& key, const Id& defaultObject);
