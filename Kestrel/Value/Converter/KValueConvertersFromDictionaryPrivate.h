#pragma once
// What the description converters' source files share: the classes and the reading of plain entries.

#include "Kestrel/Value/Converter/KValueConvertersFromDictionary.h"
#include "Platform/System/GeometryTypes.h"

namespace kvalue_dictionary {

// The entry's number; the fallback when the description has no such entry.
CGFloat floatEntry(const Ref<NSDictionary>& d, const char* key, CGFloat fallback = 0);
// Whether the description has the entry.
bool has(const Ref<NSDictionary>& d, const char* key);

}  // namespace kvalue_dictionary
