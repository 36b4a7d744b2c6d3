#pragma once
#include "Platform/Foundation/FoundationFwd.h"

// Deep mutable copies, sorted copies, a safe first element and HTTP query strings of arrays.


// A new mutable array of deep mutable copies of the elements (the rules of the dictionary's deep copy).
Ref<NSMutableArray> copyDeepMutable(const Ref<NSArray>& array);
// A new array sorted by sending compare: to the first of each pair of elements.
Ref<NSArray> sortedArray(const Ref<NSArray>& array);
// The element at index 0; nil when the array is empty.
Id firstObject(const Ref<NSArray>& array);

// The query string of the elements in index order, named by their index ("0=u&1=v"), or "prefix[index]"
// inside a prefix; otherwise as the dictionary's query string, except that NSNull is written with its
// text like any other value.
Ref<NSString> HTTPQueryString(const Ref<NSArray>& array, const Ref<NSString>& prefix = nullptr);
