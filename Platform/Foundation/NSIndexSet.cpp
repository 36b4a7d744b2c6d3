/*
 * Implements index sets over a std::set, which keeps the indexes unique and ascending. Factories,
 * enumeration, description and equality all walk that set in order. A mutable copy is filled
 * through addIndexes, and copying either class yields an immutable NSIndexSet.
 */
#include "Platform/Foundation/NSIndexSet.h"

#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(NSIndexSet)
K_DEFINE_CLASS(NSMutableIndexSet)

Ref<NSIndexSet> NSIndexSet::indexSet() { return make<NSIndexSet>(); }

Ref<NSIndexSet> NSIndexSet::indexSetWithIndex(NSUInteger index) {
    auto set = make<NSIndexSet>();
    set->indexes_.insert(index);
    return set;
}

Ref<NSIndexSet> NSIndexSet::indexSetWithIndexesInRange(NSRange range) {
    auto set = make<NSIndexSet>();
    // A range of length 0 adds nothing.
    for (NSUInteger i = range.location; i < NSMaxRange(range); ++i) set->indexes_.insert(i);
    return set;
}

void NSIndexSet::enumerateIndexesUsingBlock(const std::function<void(NSUInteger, bool*)>& block) const {
    bool stop = false;
    for (NSUInteger index : indexes_) {
        block(index, &stop);
        // Indexes arrive in ascending order; setting stop skips the rest after the current call.
        if (stop) break;
    }
}

Ref<NSString> NSIndexSet::description() const {
    std::string text = "(";
    for (NSUInteger index : indexes_) {
        // A space goes before every index but the first, giving "(16 24 32)"; an empty set prints
        // "()".
        if (text.size() > 1) text += ' ';
        text += std::to_string(index);
    }
    return ns(text + ")");
}

Id NSIndexSet::copy() const {
    auto set = make<NSIndexSet>();
    set->indexes_ = indexes_;
    return set;
}

Id NSIndexSet::mutableCopy() const {
    auto set = make<NSMutableIndexSet>();
    set->addIndexes(self<NSIndexSet>());
    return set;
}

bool NSIndexSet::isEqualToObject(const NSObject& other) const {
    auto* set = dynamic_cast<const NSIndexSet*>(&other);
    return set && set->indexes_ == indexes_;
}

Ref<NSMutableIndexSet> NSMutableIndexSet::indexSet() { return make<NSMutableIndexSet>(); }

void NSMutableIndexSet::addIndexesInRange(NSRange range) {
    for (NSUInteger i = range.location; i < NSMaxRange(range); ++i) indexes_.insert(i);
}

void NSMutableIndexSet::addIndexes(const Ref<NSIndexSet>& other) {
    if (other) indexes_.insert(other->begin(), other->end());
}

// A mutable set's copy is a plain NSIndexSet holding the same indexes, not another mutable set.
Id NSMutableIndexSet::copy() const { return NSIndexSet::copy(); }
