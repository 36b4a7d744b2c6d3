#include "Platform/Foundation/NSIndexPath.h"

#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(NSIndexPath)

Ref<NSIndexPath> NSIndexPath::indexPathWithIndexes(std::vector<NSUInteger> indexes) {
    auto path = make<NSIndexPath>();
    path->indexes_ = std::move(indexes);
    return path;
}

Ref<NSIndexPath> NSIndexPath::indexPathForRowInSection(NSInteger row, NSInteger section) {
    return indexPathWithIndexes({static_cast<NSUInteger>(section), static_cast<NSUInteger>(row)});
}

NSUInteger NSIndexPath::indexAtPosition(NSUInteger position) const {
    return position < indexes_.size() ? indexes_[position] : static_cast<NSUInteger>(NSNotFound);
}

NSComparisonResult NSIndexPath::compare(const Ref<NSIndexPath>& other) const {
    if (!other) return NSOrderedDescending;
    for (size_t i = 0; i < indexes_.size() && i < other->indexes_.size(); ++i) {
        if (indexes_[i] != other->indexes_[i]) {
            return indexes_[i] < other->indexes_[i] ? NSOrderedAscending : NSOrderedDescending;
        }
    }
    if (indexes_.size() == other->indexes_.size()) return NSOrderedSame;
    return indexes_.size() < other->indexes_.size() ? NSOrderedAscending : NSOrderedDescending;
}

Ref<NSString> NSIndexPath::description() const {
    std::string path;
    for (size_t i = 0; i < indexes_.size(); ++i) {
        if (i) path += " - ";
        path += std::to_string(indexes_[i]);
    }
    return NSString::stringWithFormat("<NSIndexPath: %p> {length = %lu, path = %s}", static_cast<const void*>(this),
                                      indexes_.size(), path);
}

NSUInteger NSIndexPath::hash() const {
    NSUInteger h = indexes_.size();
    for (NSUInteger index : indexes_) h = h * 31 + index;
    return h;
}

bool NSIndexPath::isEqualToObject(const NSObject& other) const {
    auto* path = dynamic_cast<const NSIndexPath*>(&other);
    return path && path->indexes_ == indexes_;
}
