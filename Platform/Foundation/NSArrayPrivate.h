#pragma once
// What the array classes' source files share beside the classes.

#include <vector>

#include "Platform/Foundation/NSArray.h"

namespace ns_array {

// Raises NSInvalidArgumentException, naming the method, for a nil object.
void requireObject(const Id& object, const char* method);
// The one stable sort of both array kinds (one copy of the sorting code in the program).
void sortObjects(std::vector<Id>& objects, const NSComparator& comparator);

}  // namespace ns_array
