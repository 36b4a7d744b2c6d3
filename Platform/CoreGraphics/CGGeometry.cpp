/*
 * Rectangle arithmetic on plain values: the null rectangle is marked by an infinite origin, and
 * the infinite rectangle is a huge span centred on zero. Every function that reads an edge
 * standardises first, so rectangles with negative sizes give the same answers as their standard
 * form. Operations that can leave no area (inset, intersection) answer CGRectNull, and most
 * functions pass a null input straight through.
 */
#include "Platform/CoreGraphics/CGGeometry.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {
constexpr CGFloat kInfinity = std::numeric_limits<CGFloat>::infinity();
constexpr CGFloat kHuge = std::numeric_limits<CGFloat>::max();
}  // namespace

// Only the origin marks a rectangle as null: CGRectIsNull treats any rectangle whose x or y is
// infinite as null, whatever its size.
const CGRect CGRectNull{{kInfinity, kInfinity}, {0, 0}};
// Half the largest value on each side keeps the maximum edges finite: -kHuge/2 + kHuge is kHuge/2,
// where an origin of -kHuge would overflow to infinity.
const CGRect CGRectInfinite{{-kHuge / 2, -kHuge / 2}, {kHuge, kHuge}};

bool CGRectIsNull(CGRect rect) { return std::isinf(rect.origin.x) || std::isinf(rect.origin.y); }
// Exact comparison, so an offset or inset of the infinite rectangle is no longer infinite.
bool CGRectIsInfinite(CGRect rect) { return rect == CGRectInfinite; }
bool CGRectIsEmpty(CGRect rect) { return CGRectIsNull(rect) || rect.size.width == 0 || rect.size.height == 0; }

bool CGRectEqualToRect(CGRect a, CGRect b) {
    // Two null rectangles are equal whatever their stored sizes; a null and a non-null one never
    // are.
    if (CGRectIsNull(a) || CGRectIsNull(b)) return CGRectIsNull(a) && CGRectIsNull(b);
    return CGRectStandardize(a) == CGRectStandardize(b);
}

// Example: {{10, 0}, {-4, 3}} becomes {{6, 0}, {4, 3}}, the same area with the origin moved to the
// minimum edge.
CGRect CGRectStandardize(CGRect rect) {
    if (CGRectIsNull(rect)) return rect;
    if (rect.size.width < 0) {
        rect.origin.x += rect.size.width;
        rect.size.width = -rect.size.width;
    }
    if (rect.size.height < 0) {
        rect.origin.y += rect.size.height;
        rect.size.height = -rect.size.height;
    }
    return rect;
}

CGFloat CGRectGetMinX(CGRect rect) { return CGRectStandardize(rect).origin.x; }
CGFloat CGRectGetMinY(CGRect rect) { return CGRectStandardize(rect).origin.y; }
CGFloat CGRectGetMaxX(CGRect rect) {
    rect = CGRectStandardize(rect);
    return rect.origin.x + rect.size.width;
}
CGFloat CGRectGetMaxY(CGRect rect) {
    rect = CGRectStandardize(rect);
    return rect.origin.y + rect.size.height;
}
CGFloat CGRectGetMidX(CGRect rect) {
    rect = CGRectStandardize(rect);
    return rect.origin.x + rect.size.width / 2;
}
CGFloat CGRectGetMidY(CGRect rect) {
    rect = CGRectStandardize(rect);
    return rect.origin.y + rect.size.height / 2;
}
// Absolute values, without standardising, so these also answer the stored size of a null
// rectangle.
CGFloat CGRectGetWidth(CGRect rect) { return std::fabs(rect.size.width); }
CGFloat CGRectGetHeight(CGRect rect) { return std::fabs(rect.size.height); }

CGRect CGRectInset(CGRect rect, CGFloat dx, CGFloat dy) {
    if (CGRectIsNull(rect)) return rect;
    rect = CGRectStandardize(rect);
    rect.origin.x += dx;
    rect.origin.y += dy;
    rect.size.width -= 2 * dx;
    rect.size.height -= 2 * dy;
    // Example: {{0, 0}, {10, 4}} inset by 3 gives width 4 and height -2, so null; a size of
    // exactly zero stays a non-null empty rectangle.
    if (rect.size.width < 0 || rect.size.height < 0) return CGRectNull;
    return rect;
}

CGRect CGRectOffset(CGRect rect, CGFloat dx, CGFloat dy) {
    if (CGRectIsNull(rect)) return rect;
    rect = CGRectStandardize(rect);
    rect.origin.x += dx;
    rect.origin.y += dy;
    return rect;
}

// Example: {{0.5, 1.2}, {2, 1}} floors its minimum edges to 0 and 1 and ceils its maximum edges
// 2.5 and 2.2 to 3 and 3, giving {{0, 1}, {3, 2}}.
CGRect CGRectIntegral(CGRect rect) {
    if (CGRectIsNull(rect)) return rect;
    rect = CGRectStandardize(rect);
    CGFloat minX = std::floor(rect.origin.x), minY = std::floor(rect.origin.y);
    CGFloat maxX = std::ceil(rect.origin.x + rect.size.width), maxY = std::ceil(rect.origin.y + rect.size.height);
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

// Null is the identity of the union; the result covers any gap between the two rectangles.
CGRect CGRectUnion(CGRect a, CGRect b) {
    if (CGRectIsNull(a)) return CGRectStandardize(b);
    if (CGRectIsNull(b)) return CGRectStandardize(a);
    CGFloat minX = std::min(CGRectGetMinX(a), CGRectGetMinX(b));
    CGFloat minY = std::min(CGRectGetMinY(a), CGRectGetMinY(b));
    CGFloat maxX = std::max(CGRectGetMaxX(a), CGRectGetMaxX(b));
    CGFloat maxY = std::max(CGRectGetMaxY(a), CGRectGetMaxY(b));
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

CGRect CGRectIntersection(CGRect a, CGRect b) {
    if (CGRectIsNull(a) || CGRectIsNull(b)) return CGRectNull;
    CGFloat minX = std::max(CGRectGetMinX(a), CGRectGetMinX(b));
    CGFloat minY = std::max(CGRectGetMinY(a), CGRectGetMinY(b));
    CGFloat maxX = std::min(CGRectGetMaxX(a), CGRectGetMaxX(b));
    CGFloat maxY = std::min(CGRectGetMaxY(a), CGRectGetMaxY(b));
    // Strict comparison: rectangles that share an edge give a zero-width or zero-height rectangle
    // here, not CGRectNull.
    if (maxX < minX || maxY < minY) return CGRectNull;
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

bool CGRectIntersectsRect(CGRect a, CGRect b) {
    // Rectangles that only touch along an edge do not intersect.
    return !CGRectIsEmpty(CGRectIntersection(a, b));
}

bool CGRectContainsPoint(CGRect rect, CGPoint point) {
    if (CGRectIsNull(rect)) return false;
    return point.x >= CGRectGetMinX(rect) && point.x < CGRectGetMaxX(rect) && point.y >= CGRectGetMinY(rect) &&
           point.y < CGRectGetMaxY(rect);
}

// Inclusive edges, so every non-null rectangle contains itself; a null rectangle on either side
// answers false, even null within null.
bool CGRectContainsRect(CGRect rect, CGRect other) {
    if (CGRectIsNull(rect) || CGRectIsNull(other)) return false;
    return CGRectGetMinX(other) >= CGRectGetMinX(rect) && CGRectGetMinY(other) >= CGRectGetMinY(rect) &&
           CGRectGetMaxX(other) <= CGRectGetMaxX(rect) && CGRectGetMaxY(other) <= CGRectGetMaxY(rect);
}
