#pragma once
// Replacing the first or the last element of a mutable array.

#include "Platform/Foundation/Foundation.h"

// Replaces the element at index 0 (the last index) with the object unless the object is equal to it.
// An empty array raises NSRangeException.
void setFirstObject(const Ref<NSMutableArray>& array, const Id& object);
void setLastObject(const Ref<NSMutableArray>& array, const Id& object);
