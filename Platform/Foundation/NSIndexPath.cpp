#include "Platform/Foundation/NSIndexPath.h"

#include <algorithm>
#include <new>
#include <utility>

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

namespace {
#if defined(__SANITIZE_ADDRESS__)
// The address sanitiser watches every block itself: paths come from the heap and go back to it.
Ref<NSIndexPath> makeRowPath() {
    return make<NSIndexPath>();
}
#else
// A table makes an index path for every row it shows and drops it soon after, thousands while it
// scrolls. Their blocks (all of one size) go back to a short list of this thread's and are taken from
// there again, which costs a fraction of a trip through the heap.
struct SpareBlock {
    SpareBlock* next;
};

// The spare blocks of one size on this thread; a block released after the thread's list is gone goes
// straight back to the heap.
template <size_t Size>
struct SpareBlocks {
    static constexpr size_t kMaximum = 256;
    SpareBlock* first = nullptr;
    size_t count = 0;
    ~SpareBlocks() {
        gone = true;
        while (first) ::operator delete(std::exchange(first, first->next));
    }
    static inline thread_local bool gone = false;
    static SpareBlocks* forThisThread() {
        static thread_local SpareBlocks blocks;
        return gone ? nullptr : &blocks;
    }
};

template <class T>
struct SpareBlockAllocator {
    static_assert(sizeof(T) >= sizeof(SpareBlock));
    using value_type = T;
    SpareBlockAllocator() = default;
    template <class U>
    explicit SpareBlockAllocator(const SpareBlockAllocator<U>&) {}
    T* allocate(size_t n) {
        auto* spare = n == 1 ? SpareBlocks<sizeof(T)>::forThisThread() : nullptr;
        if (spare && spare->first) {
            --spare->count;
            return reinterpret_cast<T*>(std::exchange(spare->first, spare->first->next));
        }
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* block, size_t n) {
        auto* spare = n == 1 ? SpareBlocks<sizeof(T)>::forThisThread() : nullptr;
        if (spare && spare->count < SpareBlocks<sizeof(T)>::kMaximum) {
            spare->first = new (block) SpareBlock{spare->first};
            ++spare->count;
            return;
        }
        ::operator delete(block);
    }
    template <class U>
    bool operator==(const SpareBlockAllocator<U>&) const {
        return true;
    }
};

Ref<NSIndexPath> makeRowPath() {
    Ref<NSIndexPath> path =
        std::allocate_shared<kestrel_detail::Constructible<NSIndexPath>>(SpareBlockAllocator<NSIndexPath>());
    kestrel_detail::setKind(*path, NSIndexPath::classObject().get());
    return path;
}
#endif
}  // namespace

Ref<NSIndexPath> NSIndexPath::indexPathForRowInSection(NSInteger row, NSInteger section) {
    auto path = makeRowPath();
    path->pair_[0] = static_cast<NSUInteger>(section);
    path->pair_[1] = static_cast<NSUInteger>(row);
    path->length_ = 2;
    return path;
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
