#pragma once
// Range-for over the address book's objects: a book gives its people (allPeople), a group its members
// (allMembers), a multi-value its values (allValues). The loop walks the array that the one call made at
// its start answered, which the iterator holds, so a change made during the loop does not disturb it.

#include <utility>

#include "Platform/Foundation/NSArray.h"

// Where every such loop ends.
struct KABEnumerationEnd {};

template <class T>
class KABEnumerator {
public:
    explicit KABEnumerator(Ref<NSArray> objects) : objects_(std::move(objects)) {}

    Ref<T> operator*() const { return as<T>(objects_->objectAtIndex(index_)); }
    KABEnumerator& operator++() {
        ++index_;
        return *this;
    }
    bool operator==(KABEnumerationEnd) const { return !objects_ || index_ >= objects_->count(); }

private:
    Ref<NSArray> objects_;
    NSUInteger index_ = 0;
};
