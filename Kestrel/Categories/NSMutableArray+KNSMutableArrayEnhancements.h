#pragma once
#include "Platform/Foundation/FoundationFwd.h"

// Replacing the first or the last element of a mutable array.


// Replaces the element at index 0 (the last index) with the object unless the object is equal to it.
// An empty array raises NSRangeException.
void setFirstObject(const Ref<NSMutableArray>& array, const Id& object);
void setLastObject(const Ref<NSMutableArray>& array, const Id& object);
