#include "Platform/Foundation/NSIndexPath.h"

#include <algorithm>

#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(NSIndexPath)

Ref<NSIndexPath> NSIndexPath::indexPathWithIndexes(std::vector<NSUInteger> indexes) {
    auto path = make<NSIndexPath>();
    path->length_ = indexes.size();
    if (indexes.size() <= 2) {
        std::copy(indexes.begin(), indexes.end(), path->pair_);
    } else {
        path->longer_ = std::move(indexes);
    }
    return path;
}

Ref<NSIndexPath> NSIndexPath::indexPathForRowInSection(NSInteger row, NSInteger section) {
    auto path = make<NSIndexPath>();
    path->pair_[0] = static_cast<NSUInteger>(section);
    path->pair_[1] = static_cast<NSUInteger>(row);
    path->length_ = 2;
    return path;
}

NSUInteger NSIndexPath::indexAtPosition(NSUInteger position) const {
    return position < length_ ? indexes()[position] : static_cast<NSUInteger>(NSNotFound);
}

NSComparisonResult NSIndexPath::compare(const Ref<NSIndexPath>& other) const {
    if (!other) return NSOrderedDescending;
    const NSUInteger *mine = indexes(), *theirs = other->indexes();
    for (size_t i = 0; i < length_ && i < other->length_; ++i) {
        if (mine[i] != theirs[i]) return mine[i] < theirs[i] ? NSOrderedAscending : NSOrderedDescending;
    }
    if (length_ == other->length_) return NSOrderedSame;
    return length_ < other->length_ ? NSOrderedAscending : NSOrderedDescending;
}

Ref<NSString> NSIndexPath::description() const {
    std::string path;
    for (size_t i = 0; i < length_; ++i) {
        if (i) path += " - ";
        path += std::to_string(indexes()[i]);
    }
    return NSString::stringWithFormat("<NSIndexPath: %p> {length = %lu, path = %s}", static_cast<const void*>(this),
                                      length_, path);
}

NSUInteger NSIndexPath::hash() const {
    NSUInteger h = length_;
    for (size_t i = 0; i < length_; ++i) h = h * 31 + indexes()[i];
    return h;
}

bool NSIndexPath::isEqualToObject(const NSObject& other) const {
    auto* path = dynamic_cast<const NSIndexPath*>(&other);
    return path && path->length_ == length_ && std::equal(indexes(), indexes() + length_, path->indexes());
}
