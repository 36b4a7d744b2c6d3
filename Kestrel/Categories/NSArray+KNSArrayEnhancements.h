#pragma once
// Deep mutable copies, sorted copies and a safe first element of arrays.

#include "Platform/Foundation/Foundation.h"

// A new mutable array of deep mutable copies of the elements (the rules of the dictionary's deep copy).
Ref<NSMutableArray> copyDeepMutable(const Ref<NSArray>& array);
// A new array sorted by sending compare: to the first of each pair of elements.
Ref<NSArray> sortedArray(const Ref<NSArray>& array);
// The element at index 0; nil when the array is empty.
Id firstObject(const Ref<NSArray>& array);
