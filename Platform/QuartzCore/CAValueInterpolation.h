#pragma once
// Arithmetic on animation values: numbers, boxed points, sizes, rectangles and transforms, colours and
// paths. Values of kinds that cannot be blended switch from the first to the second half-way.

#include "Platform/Foundation/NSObject.h"

// from + (to - from) * t.
Id CAInterpolateValues(const Id& from, const Id& to, double t);
// a + b and a - b; nil when the kinds differ or cannot be added.
Id CAAddValues(const Id& a, const Id& b);
Id CASubtractValues(const Id& a, const Id& b);
// The distance between two values, for paced key-frame timing (0 for kinds without one).
double CADistanceBetweenValues(const Id& a, const Id& b);
