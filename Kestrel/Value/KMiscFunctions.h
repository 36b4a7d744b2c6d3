#pragma once
// Copying declared properties from one object onto another (Platform/Foundation/NSProperty.h).

#include "Platform/Foundation/NSObject.h"

// Copies each property that the class of fromObject declares itself, in its order, onto toObject: only
// those named in keys when keys is not nil, and only where toObject has a setter of that name. The class
// of toObject must be that of fromObject or derive from it; otherwise nothing is copied and a line is
// logged.
void KAssignPropertiesFromObjectToObject(const Id& fromObject, const Id& toObject, const Ref<NSArray>& keys);
