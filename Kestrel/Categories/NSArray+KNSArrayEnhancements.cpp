#include "Kestrel/Categories/NSArray+KNSArrayEnhancements.h"

#include "Kestrel/Categories/NSDictionary+KNSDictionaryEnhancements.h"

Ref<NSMutableArray> copyDeepMutable(const Ref<NSArray>& array) {
    auto copy = NSMutableArray::arrayWithCapacity(array ? array->count() : 0);
    if (!array) return copy;
    for (const Id& value : *array) copy->addObject(copyDeepMutableValue(value));
    return copy;
}

Ref<NSArray> sortedArray(const Ref<NSArray>& array) {
    return array ? array->sortedArrayUsingComparator(NSCompareObjects) : nullptr;
}

Id firstObject(const Ref<NSArray>& array) { return array ? array->firstObject() : nullptr; }
