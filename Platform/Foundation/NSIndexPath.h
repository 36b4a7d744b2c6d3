#pragma once
// A path of indices into nested collections; tables use two: a section and a row.

#include <vector>

#include "Platform/Foundation/NSObject.h"

class NSIndexPath : public NSObject {
    K_CLASS(NSIndexPath, NSObject)

    static Ref<NSIndexPath> indexPathWithIndexes(std::vector<NSUInteger> indexes);
    static Ref<NSIndexPath> indexPathForRowInSection(NSInteger row, NSInteger section);

    NSUInteger length() const { return indexes_.size(); }
    // The index at the position; NSNotFound beyond the end, as the platform answers.
    NSUInteger indexAtPosition(NSUInteger position) const;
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
    std::vector<NSUInteger> indexes_;
};
