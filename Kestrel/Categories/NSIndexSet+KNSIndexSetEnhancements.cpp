#include "Kestrel/Categories/NSIndexSet+KNSIndexSetEnhancements.h"

Ref<NSIndexSet> indexSetWithIndexes(std::initializer_list<NSUInteger> indexes) {
    auto set = NSMutableIndexSet::indexSet();
    for (NSUInteger index : indexes) {
        if (index == NSUInteger(NSNotFound)) break;
        set->addIndex(index);
    }
    return as<NSIndexSet>(set->copy());
}
