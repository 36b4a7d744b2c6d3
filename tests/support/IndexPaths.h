#pragma once
// The index path of a table's row, as the table tests write it: path(row, section).

#include "Platform/Foundation/NSIndexPath.h"

inline Ref<NSIndexPath> path(NSInteger row, NSInteger section) {
    return NSIndexPath::indexPathForRowInSection(row, section);
}
