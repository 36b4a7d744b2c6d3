// The immutable array: making arrays, reading their objects, arrays derived from them, and files. Sorting is
// in NSArraySorting.cpp.
#include "Platform/Foundation/NSArray.h"

#include <string>
#include <vector>

#include "Platform/Foundation/NSArrayPrivate.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSPropertyListSerialization.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(NSArray)

namespace ns_array {

// The message names the mutable class even when an immutable factory calls it.
void requireObject(const Id& object, const char* method) {
    if (!object) {
        throw NSException(NSInvalidArgumentException,
                          std::string("*** -[__NSArrayM ") + method + "]: object cannot be nil");
    }
}

}  // namespace ns_array

using namespace ns_array;

Ref<NSArray> NSArray::array() { return make<NSArray>(); }

Ref<NSArray> NSArray::arrayWithObject(const Id& object) { return arrayWithObjects({object}); }

Ref<NSArray> NSArray::arrayWithObjects(std::initializer_list<Id> objects) {
    return arrayWithVector(std::vector<Id>(objects));
}

// Every element is checked before the array is made, so a nil anywhere raises and no array is
// returned; arrayWithObject and arrayWithObjects both come through here.
Ref<NSArray> NSArray::arrayWithVector(std::vector<Id> objects) {
    for (const Id& o : objects) requireObject(o, "initWithObjects:count:");
    auto a = make<NSArray>();
    a->objects_ = std::move(objects);
    return a;
}

Ref<NSArray> NSArray::arrayWithArray(const Ref<NSArray>& other) {
    auto a = make<NSArray>();
    // A nil array gives an empty one. The pointers are copied, so both arrays hold the same
    // objects.
    if (other) a->objects_ = other->objects_;
    return a;
}

Ref<NSArray> NSArray::arrayWithContentsOfFile(const Ref<NSString>& path) {
    // When the file's root is not an array, the cast gives nil.
    return as<NSArray>(NSPropertyListSerialization::propertyListWithContentsOfFile(path));
}

void NSArray::checkIndex(NSUInteger index, NSUInteger limit, const char* method) const {
    if (index >= limit) {
        // The upper bound shown is count - 1, cast to long so that an empty array shows -1 rather
        // than a huge number. For count 3 and index 5, the message reads "index 5 beyond bounds [0
        // .. 2]".
        throw NSException(NSRangeException,
                          NSString::stringWithFormat("*** -[NSArray %s]: index %lu beyond bounds [0 .. %ld]", method,
                                                     index, static_cast<long>(objects_.size()) - 1)
                              ->utf8());
    }
}

const Id& NSArray::objectAtIndex(NSUInteger index) const {
    checkIndex(index, objects_.size(), "objectAtIndex:");
    return objects_[index];
}

NSUInteger NSArray::indexOfObject(const Id& object) const {
    for (size_t i = 0; i < objects_.size(); ++i) {
        // The first object that isEqual the argument wins. isEqual is sent to the stored object,
        // never to the argument, which may be nil.
        if (objects_[i]->isEqual(object)) return i;
    }
    return NSUInteger(NSNotFound);
}

NSUInteger NSArray::indexOfObjectIdenticalTo(const Id& object) const {
    for (size_t i = 0; i < objects_.size(); ++i) {
        // Compares the pointers, so equal but distinct objects are not found.
        if (objects_[i] == object) return i;
    }
    return NSUInteger(NSNotFound);
}

Ref<NSString> NSArray::componentsJoinedByString(std::string_view separator) const {
    std::string out;
    for (size_t i = 0; i < objects_.size(); ++i) {
        if (i) out += separator;
        // Each object contributes its description text, with the separator only between objects:
        // "a" and "b" joined by ", " give "a, b", and an empty array gives an empty string.
        out += objects_[i]->description()->utf8();
    }
    return NSString::fromUTF8(std::move(out));
}

Ref<NSString> NSArray::componentsJoinedByString(const Ref<NSString>& separator) const {
    // A nil separator joins the objects with nothing between them.
    return componentsJoinedByString(separator ? std::string_view(separator->utf8()) : std::string_view());
}

Ref<NSArray> NSArray::arrayByAddingObject(const Id& object) const {
    requireObject(object, "arrayByAddingObject:");
    auto a = make<NSArray>();
    a->objects_ = objects_;
    a->objects_.push_back(object);
    return a;
}

Ref<NSArray> NSArray::arrayByAddingObjectsFromArray(const Ref<NSArray>& other) const {
    auto a = make<NSArray>();
    a->objects_ = objects_;
    // A nil array adds nothing and gives a copy.
    if (other) a->objects_.insert(a->objects_.end(), other->objects_.begin(), other->objects_.end());
    return a;
}

Ref<NSArray> NSArray::subarrayWithRange(NSRange range) const {
    // The length is compared with the room left after location, rather than adding the two, so a
    // huge length cannot overflow past the check. With 5 objects, {3, 3} raises and {5, 0} gives
    // an empty array.
    if (range.location > objects_.size() || range.length > objects_.size() - range.location) {
        throw NSException(NSRangeException, "*** -[NSArray subarrayWithRange:]: range out of bounds");
    }
    auto a = make<NSArray>();
    a->objects_.assign(objects_.begin() + range.location, objects_.begin() + NSMaxRange(range));
    return a;
}

Ref<NSArray> NSArray::reversedArray() const {
    auto a = make<NSArray>();
    a->objects_.assign(objects_.rbegin(), objects_.rend());
    return a;
}

bool NSArray::isEqualToArray(const Ref<NSArray>& other) const { return other && isEqualToObject(*other); }

bool NSArray::isEqualToObject(const NSObject& other) const {
    auto* array = dynamic_cast<const NSArray*>(&other);
    // The dynamic_cast also accepts NSMutableArray, so a mutable and an immutable array with equal
    // objects in the same order are equal.
    if (!array || array->objects_.size() != objects_.size()) return false;
    for (size_t i = 0; i < objects_.size(); ++i) {
        if (!objects_[i]->isEqual(array->objects_[i])) return false;
    }
    return true;
}

bool NSArray::writeToFile(const Ref<NSString>& path, bool atomically) const {
    // Always written as an XML property list; `atomically` is passed through.
    return NSPropertyListSerialization::writePropertyListToFile(self(), path, NSPropertyListXMLFormat_v1_0,
                                                                atomically);
}

// An immutable array can be shared as its own copy; NSMutableArray overrides this.
Id NSArray::copy() const { return self(); }

// The new mutable array holds the same object pointers.
Id NSArray::mutableCopy() const { return NSMutableArray::arrayWithArray(self<NSArray>()); }
