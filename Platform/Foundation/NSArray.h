#pragma once
// Ordered collections of objects. The mutable class derives from the immutable one.

#include <functional>
#include <initializer_list>
#include <vector>

#include "Platform/Foundation/NSObject.h"

using NSComparator = std::function<NSComparisonResult(const Id&, const Id&)>;

class NSArray : public NSObject {
    K_CLASS(NSArray, NSObject)
    using const_iterator = std::vector<Id>::const_iterator;

    static Ref<NSArray> array();
    static Ref<NSArray> arrayWithObject(const Id& object);
    // Raises for a nil element, as the platform does.
    static Ref<NSArray> arrayWithObjects(std::initializer_list<Id> objects);
    static Ref<NSArray> arrayWithVector(std::vector<Id> objects);
    static Ref<NSArray> arrayWithArray(const Ref<NSArray>& other);
    // A property list file whose root is an array; nil otherwise.
    static Ref<NSArray> arrayWithContentsOfFile(const Ref<NSString>& path);

    NSUInteger count() const { return objects_.size(); }
    // Raises NSRangeException beyond the end.
    const Id& objectAtIndex(NSUInteger index) const;
    const Id& operator[](NSUInteger index) const { return objectAtIndex(index); }
    Id firstObject() const { return objects_.empty() ? nullptr : objects_.front(); }
    Id lastObject() const { return objects_.empty() ? nullptr : objects_.back(); }
    bool containsObject(const Id& object) const { return indexOfObject(object) != NSUInteger(NSNotFound); }
    NSUInteger indexOfObject(const Id& object) const;
    NSUInteger indexOfObjectIdenticalTo(const Id& object) const;
    const std::vector<Id>& objects() const { return objects_; }
    const_iterator begin() const { return objects_.begin(); }
    const_iterator end() const { return objects_.end(); }

    Ref<NSString> componentsJoinedByString(const Ref<NSString>& separator) const;
    Ref<NSString> componentsJoinedByString(std::string_view separator) const;
    Ref<NSArray> arrayByAddingObject(const Id& object) const;
    Ref<NSArray> arrayByAddingObjectsFromArray(const Ref<NSArray>& other) const;
    Ref<NSArray> subarrayWithRange(NSRange range) const;
    Ref<NSArray> reversedArray() const;
    // A stable sort by the comparator.
    Ref<NSArray> sortedArrayUsingComparator(const NSComparator& comparator) const;
    bool isEqualToArray(const Ref<NSArray>& other) const;

    bool writeToFile(const Ref<NSString>& path, bool atomically) const;

    // The old-style property-list text: "(\n    1,\n    2\n)".
    Ref<NSString> description() const override;
    void appendDescription(NSDescription::Text& out, int level) const override;
    NSUInteger hash() const override { return objects_.size(); }
    Id copy() const override;
    Id mutableCopy() const override;

protected:
    NSArray() = default;
    bool isEqualToObject(const NSObject& other) const override;
    void checkIndex(NSUInteger index, NSUInteger limit, const char* method) const;
    std::vector<Id> objects_;
};

class NSMutableArray : public NSArray {
    K_CLASS(NSMutableArray, NSArray)

    static Ref<NSMutableArray> array();
    static Ref<NSMutableArray> arrayWithCapacity(NSUInteger capacity);
    static Ref<NSMutableArray> arrayWithObjects(std::initializer_list<Id> objects);
    static Ref<NSMutableArray> arrayWithArray(const Ref<NSArray>& other);

    // The mutators raise for nil objects and bad indices, as the platform does.
    void addObject(const Id& object);
    void addObjectsFromArray(const Ref<NSArray>& other);
    void insertObjectAtIndex(const Id& object, NSUInteger index);
    void removeObjectAtIndex(NSUInteger index);
    void removeObject(const Id& object);
    void removeObjectIdenticalTo(const Id& object);
    void removeObjectsInArray(const Ref<NSArray>& other);
    void removeObjectsInRange(NSRange range);
    void removeLastObject();
    void removeAllObjects() { objects_.clear(); }
    void replaceObjectAtIndexWithObject(NSUInteger index, const Id& object);
    void exchangeObjectAtIndexWithObjectAtIndex(NSUInteger first, NSUInteger second);
    void setArray(const Ref<NSArray>& other);
    void sortUsingComparator(const NSComparator& comparator);

    Id copy() const override;

protected:
    NSMutableArray() = default;
};

// Sends compare: to the first object: strings, numbers and dates compare; other objects raise.
NSComparisonResult NSCompareObjects(const Id& first, const Id& second);

