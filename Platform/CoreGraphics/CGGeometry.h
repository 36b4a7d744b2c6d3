#pragma once
// The geometry functions of the platform, on the points, sizes and rectangles of
// Platform/System/GeometryTypes.h. Rectangles may have negative sizes; the functions that read edges
// standardise them first, as the platform's do.

#include "Platform/System/GeometryTypes.h"

// The empty rectangle that intersections without overlap answer.
extern const CGRect CGRectNull;
extern const CGRect CGRectInfinite;

inline bool CGPointEqualToPoint(CGPoint a, CGPoint b) { return a == b; }
inline bool CGSizeEqualToSize(CGSize a, CGSize b) { return a == b; }
bool CGRectEqualToRect(CGRect a, CGRect b);

// The same rectangle with a non-negative width and height.
CGRect CGRectStandardize(CGRect rect);
CGFloat CGRectGetMinX(CGRect rect);
CGFloat CGRectGetMidX(CGRect rect);
CGFloat CGRectGetMaxX(CGRect rect);
CGFloat CGRectGetMinY(CGRect rect);
CGFloat CGRectGetMidY(CGRect rect);
CGFloat CGRectGetMaxY(CGRect rect);
CGFloat CGRectGetWidth(CGRect rect);
CGFloat CGRectGetHeight(CGRect rect);

bool CGRectIsNull(CGRect rect);
bool CGRectIsInfinite(CGRect rect);
// Zero width or height, or the null rectangle.
bool CGRectIsEmpty(CGRect rect);

// Moves each edge inwards by dx and dy (outwards for negative values); the null rectangle when the
// result has a negative size.
CGRect CGRectInset(CGRect rect, CGFloat dx, CGFloat dy);
CGRect CGRectOffset(CGRect rect, CGFloat dx, CGFloat dy);
// The smallest rectangle with whole-number edges that contains the rectangle.
CGRect CGRectIntegral(CGRect rect);
CGRect CGRectUnion(CGRect a, CGRect b);
// CGRectNull when the rectangles do not overlap.
CGRect CGRectIntersection(CGRect a, CGRect b);
bool CGRectIntersectsRect(CGRect a, CGRect b);
// Half-open: the minimum edges belong to the rectangle, the maximum edges do not.
bool CGRectContainsPoint(CGRect rect, CGPoint point);
bool CGRectContainsRect(CGRect rect, CGRect other);
