/*
 * Declares NSIndexSet, a sorted set of unique unsigned indexes, and its mutable subclass, which
 * share one protected std::set. Every query, iterator, enumeration and comparison reads that set,
 * and only NSMutableIndexSet changes it.
 */
#pragma once
// Sets of unsigned indexes, enumerated in ascending order.

#include <functional>
#include <initializer_list>
#include <set>

#include "Platform/Foundation/NSObject.h"

class NSIndexSet : public NSObject {
    K_CLASS(NSIndexSet, NSObject)

    static Ref<NSIndexSet> indexSet();
    static Ref<NSIndexSet> indexSetWithIndex(NSUInteger index);
    static Ref<NSIndexSet> indexSetWithIndexesInRange(NSRange range);

    NSUInteger count() const { return indexes_.size(); }
    bool containsIndex(NSUInteger index) const { return indexes_.contains(index); }
    // NSNotFound when empty.
    NSUInteger firstIndex() const { return indexes_.empty() ? NSUInteger(NSNotFound) : *indexes_.begin(); }
    // Answers NSNotFound when empty, like firstIndex.
    NSUInteger lastIndex() const { return indexes_.empty() ? NSUInteger(NSNotFound) : *indexes_.rbegin(); }
    // A nil set is never equal, not even to an empty one.
    bool isEqualToIndexSet(const Ref<NSIndexSet>& other) const { return other && other->indexes_ == indexes_; }
    // The block may set its stop flag to end the walk.
    void enumerateIndexesUsingBlock(const std::function<void(NSUInteger index, bool* stop)>& block) const;

    using const_iterator = std::set<NSUInteger>::const_iterator;
    // Iteration runs in ascending order, straight over the stored set.
    const_iterator begin() const { return indexes_.begin(); }
    const_iterator end() const { return indexes_.end(); }

    // "(16 24 32)"
    Ref<NSString> description() const override;
    // Equal sets always have the same count, so this hash agrees with isEqualToObject, though sets
    // of equal size share a hash.
    NSUInteger hash() const override { return indexes_.size(); }
    Id copy() const override;
    Id mutableCopy() const override;

protected:
    NSIndexSet() = default;
    bool isEqualToObject(const NSObject& other) const override;
    // std::set keeps the indexes unique and sorted, which firstIndex, lastIndex and ordered
    // enumeration rely on.
    std::set<NSUInteger> indexes_;
};

class NSMutableIndexSet : public NSIndexSet {
    K_CLASS(NSMutableIndexSet, NSIndexSet)

    static Ref<NSMutableIndexSet> indexSet();

    // Adding an index already present changes nothing.
    void addIndex(NSUInteger index) { indexes_.insert(index); }
    void addIndexesInRange(NSRange range);
    void addIndexes(const Ref<NSIndexSet>& other);
    // Removing an absent index does nothing.
    void removeIndex(NSUInteger index) { indexes_.erase(index); }
    void removeAllIndexes() { indexes_.clear(); }

    Id copy() const override;

protected:
    NSMutableIndexSet() = default;
};
