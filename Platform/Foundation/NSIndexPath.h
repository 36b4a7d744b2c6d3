#pragma once
// A path of indices into nested collections; tables use two: a section and a row.

#include <vector>

#include "Platform/Foundation/NSObject.h"

class NSIndexPath : public NSObject {
    K_CLASS(NSIndexPath, NSObject)

    static Ref<NSIndexPath> indexPathWithIndexes(std::vector<NSUInteger> indexes);
    static Ref<NSIndexPath> indexPathForRowInSection(NSInteger row, NSInteger section);
    // Makes `spare` the path of the row: the same object when nothing else holds it (a path that nobody
    // else can see takes its new indexes unseen; nothing keeps weak references to index paths), else a
    // new one. Tables hand out a path for every row they show and take the ones nobody kept back.
    static void reuseForRowInSection(Ref<NSIndexPath>& spare, NSInteger row, NSInteger section) {
        if (spare && spare.use_count() == 1 && spare->length_ == 2) {
            spare->pair_[0] = static_cast<NSUInteger>(section);
            spare->pair_[1] = static_cast<NSUInteger>(row);
        } else {
            spare = indexPathForRowInSection(row, section);
        }
    }

    NSUInteger length() const { return length_; }
    // The index at the position; NSNotFound beyond the end, as the platform answers.
    NSUInteger indexAtPosition(NSUInteger position) const {
        return position < length_ ? indexes()[position] : static_cast<NSUInteger>(NSNotFound);
    }
    NSInteger section() const { return static_cast<NSInteger>(indexAtPosition(0)); }
    NSInteger row() const { return static_cast<NSInteger>(indexAtPosition(1)); }
    // Index by index, a shorter path first when one is the start of the other.
    NSComparisonResult compare(const Ref<NSIndexPath>& other) const;

    // "<NSIndexPath: 0x...> {length = 2, path = 0 - 3}"
    Ref<NSString> description() const override;
    NSUInteger hash() const override;
    Id copy() const override { return self(); }

protected:
    NSIndexPath() = default;
    bool isEqualToObject(const NSObject& other) const override;

private:
    const NSUInteger* indexes() const { return length_ <= 2 ? pair_ : longer_.data(); }

    // Paths of up to two indexes (a table's) keep them inline, so that making one allocates once.
    NSUInteger pair_[2] = {0, 0};
    std::vector<NSUInteger> longer_;
    size_t length_ = 0;
};
