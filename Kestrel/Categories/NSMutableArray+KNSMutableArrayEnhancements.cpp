#include "Kestrel/Categories/NSMutableArray+KNSMutableArrayEnhancements.h"

#include "Platform/Foundation/NSArray.h"

namespace {
void replaceUnlessEqual(const Ref<NSMutableArray>& array, NSUInteger index, const Id& object) {
    if (!array->objectAtIndex(index)->isEqual(object)) array->replaceObjectAtIndexWithObject(index, object);
}
}  // namespace

void setFirstObject(const Ref<NSMutableArray>& array, const Id& object) { replaceUnlessEqual(array, 0, object); }

void setLastObject(const Ref<NSMutableArray>& array, const Id& object) {
    // On an empty array the index wraps to the largest value, which raises the range exception.
    replaceUnlessEqual(array, array->count() - 1, object);
}
