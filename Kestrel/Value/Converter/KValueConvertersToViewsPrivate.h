#pragma once
// What the view converters' source files share: the classes and the copying of a described part.

#include "Kestrel/Value/Converter/KValueConvertersToViews.h"

namespace kvalue_views {

// Converts the entry to the part's class and copies it onto the part: the properties the description
// names, or all of them when the entry is an object already.
void copyDescribedPart(const Id& entry, const Id& part);

}  // namespace kvalue_views
