#pragma once
#include "Platform/Foundation/FoundationFwd.h"

// Bundle resources as file URLs.


// The file URL of pathForResourceOfType. A resource the bundle does not hold is a programming error:
// it raises NSInvalidArgumentException, as making a file URL of no path does on the platform.
Ref<NSURL> fileURLForResourceOfType(const Ref<NSBundle>& bundle, const Ref<NSString>& name, const Ref<NSString>& type);
