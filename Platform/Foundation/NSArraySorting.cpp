// Sorting arrays: the one stable sort that both array kinds use, and the platform's comparison of strings,
// numbers and dates.
#include "Platform/Foundation/NSArray.h"

#include <algorithm>
#include <string>
#include <vector>

#include "Platform/Foundation/NSArrayPrivate.h"
#include "Platform/Foundation/NSDate.h"
#include "Platform/Foundation/NSException.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSString.h"

namespace ns_array {

void sortObjects(std::vector<Id>& objects, const NSComparator& comparator) {
    // Only NSOrderedAscending counts as "less", so equal elements keep their order under
    // stable_sort.
    std::stable_sort(objects.begin(), objects.end(),
                     [&](const Id& x, const Id& y) { return comparator(x, y) == NSOrderedAscending; });
}

}  // namespace ns_array

using namespace ns_array;

Ref<NSArray> NSArray::sortedArrayUsingComparator(const NSComparator& comparator) const {
    auto a = make<NSArray>();
    // The receiver is copied first and left unsorted.
    a->objects_ = objects_;
    sortObjects(a->objects_, comparator);
    return a;
}

NSComparisonResult NSCompareObjects(const Id& first, const Id& second) {
    // The first object's class picks the comparison; the second is cast with as<> to the same
    // class.
    if (auto text = as<NSString>(first)) return text->compare(as<NSString>(second));
    if (auto number = as<NSNumber>(first)) return number->compare(as<NSNumber>(second));
    if (auto date = as<NSDate>(first)) {
        auto other = as<NSDate>(second);
        // A date compared with something other than a date falls through and raises.
        if (other) return date->compare(other);
    }
    // The message names the first object's class, or "nil" when it is empty.
    throw NSException(NSInvalidArgumentException,
                      std::string("-[") + (first ? first->getClass()->name() : "nil") +
                          " compare:]: unrecognized selector sent to instance");
}
