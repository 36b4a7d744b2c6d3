#pragma once
// The bundle of a harness that runs a framework context of its own: its configuration switches every
// component off except the configuration (no references, nil for missing keys) and the components given
// with their settings, and names the application "org.kestrel.fuzz", version 1.2. The bundle is written
// once per name in the fuzz folder; every call makes it the main bundle (other harnesses make theirs the
// main bundle too).

#include "Platform/Foundation/NSObject.h"

// components: component name to its settings (which switch it on themselves).
void fuzzUseContextBundle(const char* name, const Ref<NSDictionary>& components);
