/*
 * Implements the mutable array on the objects_ vector it shares with NSArray, throwing the
 * platform's exceptions for bad arguments. Single-object additions and replacements check for nil
 * first. Index arguments pass checkIndex before the vector is touched, so a failing call leaves
 * the array unchanged. copy returns an immutable NSArray holding the same objects.
 */
#include "Platform/Foundation/NSArray.h"

#include <utility>

#include "Platform/Foundation/NSArrayPrivate.h"
#include "Platform/Foundation/NSException.h"

K_DEFINE_CLASS(NSMutableArray)

using namespace ns_array;

Ref<NSMutableArray> NSMutableArray::array() { return make<NSMutableArray>(); }

Ref<NSMutableArray> NSMutableArray::arrayWithCapacity(NSUInteger capacity) {
    auto a = make<NSMutableArray>();
    a->objects_.reserve(capacity);
    return a;
}

Ref<NSMutableArray> NSMutableArray::arrayWithObjects(std::initializer_list<Id> objects) {
    auto a = make<NSMutableArray>();
    for (const Id& o : objects) a->addObject(o);
    return a;
}

Ref<NSMutableArray> NSMutableArray::arrayWithArray(const Ref<NSArray>& other) {
    auto a = make<NSMutableArray>();
    // Only the list is copied: both arrays then hold the same element objects.
    if (other) a->objects_ = other->objects();
    return a;
}

void NSMutableArray::addObject(const Id& object) {
    requireObject(object, "addObject:");
    objects_.push_back(object);
}

void NSMutableArray::addObjectsFromArray(const Ref<NSArray>& other) {
    // Elements of other are appended without the nil check that addObject makes.
    if (other) objects_.insert(objects_.end(), other->begin(), other->end());
}

void NSMutableArray::insertObjectAtIndex(const Id& object, NSUInteger index) {
    requireObject(object, "insertObject:atIndex:");
    // The bound is count + 1, so index == count appends: inserting at 3 into a 3-element array
    // puts the object last.
    checkIndex(index, objects_.size() + 1, "insertObject:atIndex:");
    objects_.insert(objects_.begin() + index, object);
}

void NSMutableArray::removeObjectAtIndex(NSUInteger index) {
    checkIndex(index, objects_.size(), "removeObjectAtIndex:");
    objects_.erase(objects_.begin() + index);
}

void NSMutableArray::removeObject(const Id& object) {
    // Removes every element that isEqual reports equal, not only the first.
    // removeObjectIdenticalTo compares addresses instead.
    std::erase_if(objects_, [&](const Id& o) { return o->isEqual(object); });
}

void NSMutableArray::removeObjectIdenticalTo(const Id& object) {
    std::erase_if(objects_, [&](const Id& o) { return o == object; });
}

void NSMutableArray::removeObjectsInArray(const Ref<NSArray>& other) {
    if (!other) return;
    // Calls containsObject once per element, so the cost grows with both counts multiplied.
    std::erase_if(objects_, [&](const Id& o) { return other->containsObject(o); });
}

void NSMutableArray::removeObjectsInRange(NSRange range) {
    // location is checked first so that size - location cannot wrap, and nothing adds location +
    // length. With 5 elements, {3, 2} removes elements 3 and 4, while {3, 3} throws.
    if (range.location > objects_.size() || range.length > objects_.size() - range.location) {
        throw NSException(NSRangeException, "*** -[NSMutableArray removeObjectsInRange:]: range out of bounds");
    }
    objects_.erase(objects_.begin() + range.location, objects_.begin() + NSMaxRange(range));
}

void NSMutableArray::removeLastObject() {
    if (objects_.empty()) {
        throw NSException(NSRangeException, "*** -[NSMutableArray removeLastObject]: empty array");
    }
    objects_.pop_back();
}

void NSMutableArray::replaceObjectAtIndexWithObject(NSUInteger index, const Id& object) {
    requireObject(object, "replaceObjectAtIndex:withObject:");
    checkIndex(index, objects_.size(), "replaceObjectAtIndex:withObject:");
    objects_[index] = object;
}

void NSMutableArray::exchangeObjectAtIndexWithObjectAtIndex(NSUInteger first, NSUInteger second) {
    checkIndex(first, objects_.size(), "exchangeObjectAtIndex:withObjectAtIndex:");
    checkIndex(second, objects_.size(), "exchangeObjectAtIndex:withObjectAtIndex:");
    std::swap(objects_[first], objects_[second]);
}

void NSMutableArray::setArray(const Ref<NSArray>& other) {
    // Setting an array to itself does nothing, and a nil argument empties it.
    if (other.get() == this) return;
    objects_ = other ? other->objects() : std::vector<Id>();
}

// Sorts objects_ in place with the shared ns_array helper.
void NSMutableArray::sortUsingComparator(const NSComparator& comparator) { sortObjects(objects_, comparator); }

Id NSMutableArray::copy() const { return NSArray::arrayWithArray(self<NSArray>()); }
