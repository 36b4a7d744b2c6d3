/*
 * Builds an immutable index set from a list of indexes, stopping at the first NSNotFound.
 */
#include "Kestrel/Categories/NSIndexSet+KNSIndexSetEnhancements.h"

#include "Platform/Foundation/NSIndexSet.h"
#include "Platform/Foundation/NSObject.h"

Ref<NSIndexSet> indexSetWithIndexes(std::initializer_list<NSUInteger> indexes) {
    auto set = NSMutableIndexSet::indexSet();
    for (NSUInteger index : indexes) {
        // Later indexes are dropped even when valid: {1, NSNotFound, 2} gives {1}.
        if (index == NSUInteger(NSNotFound)) break;
        set->addIndex(index);
    }
    return as<NSIndexSet>(set->copy());
}
