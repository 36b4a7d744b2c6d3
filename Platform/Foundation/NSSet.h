/*
 * Declares NSSet, which stores each object once, and NSMutableSet, which adds and removes objects
 * through the same storage. Objects live in a vector in insertion order, and an index maps each
 * one to its vector position. begin() and end() expose that vector directly, so iteration follows
 * insertion order. The mutable subclass reaches the protected insert, objects_ and index_.
 */
#pragma once
// Unordered collections of distinct objects; enumeration follows insertion order.

#include <initializer_list>
#include <vector>

#include "Platform/Foundation/NSDictionary.h"

class NSSet : public NSObject {
    K_CLASS(NSSet, NSObject)
    using const_iterator = std::vector<Id>::const_iterator;

    static Ref<NSSet> set();
    static Ref<NSSet> setWithObjects(std::initializer_list<Id> objects);
    static Ref<NSSet> setWithArray(const Ref<NSArray>& array);
    static Ref<NSSet> setWithSet(const Ref<NSSet>& other);

    NSUInteger count() const { return objects_.size(); }
    // nil is never contained.
    bool containsObject(const Id& object) const { return object && index_.contains(object.get()); }
    Id member(const Id& object) const;
    Id anyObject() const { return objects_.empty() ? nullptr : objects_.front(); }
    Ref<NSArray> allObjects() const;
    bool isSubsetOfSet(const Ref<NSSet>& other) const;
    bool intersectsSet(const Ref<NSSet>& other) const;
    bool isEqualToSet(const Ref<NSSet>& other) const { return other && isEqualToObject(*other); }
    const_iterator begin() const { return objects_.begin(); }
    const_iterator end() const { return objects_.end(); }

    // "{(\n    a,\n    b\n)}"
    Ref<NSString> description() const override;
    void appendDescription(NSDescription::Text& out, int level) const override;
    // The hash is the count, so sets that compare equal, which need equal counts, always hash
    // alike.
    NSUInteger hash() const override { return objects_.size(); }
    Id copy() const override;
    Id mutableCopy() const override;

protected:
    NSSet() = default;
    bool isEqualToObject(const NSObject& other) const override;
    // Throws on nil and ignores objects already present.
    void insert(const Id& object);
    std::vector<Id> objects_;
    // Holds one entry per object, mapping it to its position in objects_.
    NSHashing::Index index_;
};

class NSMutableSet : public NSSet {
    K_CLASS(NSMutableSet, NSSet)

    static Ref<NSMutableSet> set();
    static Ref<NSMutableSet> setWithArray(const Ref<NSArray>& array);
    static Ref<NSMutableSet> setWithSet(const Ref<NSSet>& other);

    void addObject(const Id& object);
    void addObjectsFromArray(const Ref<NSArray>& array);
    void removeObject(const Id& object);
    void removeAllObjects();
    void unionSet(const Ref<NSSet>& other);
    void minusSet(const Ref<NSSet>& other);
    void intersectSet(const Ref<NSSet>& other);

    Id copy() const override;

protected:
    NSMutableSet() = default;
};
