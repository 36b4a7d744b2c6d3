/*
 * Finds a bezier path's start and end by walking each element of its CGPath once, tracking the
 * current subpath's start and the pen's position.
 */
#include "Kestrel/Categories/UIBezierPath+KUIBezierPathEnhancements.h"

#include "Platform/CoreGraphics/CGPath.h"
#include "Platform/System/GeometryTypes.h"

namespace {
struct PathEnds {
    CGPoint start = CGPointZero;  // of the last move-to
    CGPoint end = CGPointZero;
};

PathEnds pathEnds(const Ref<UIBezierPath>& path) {
    PathEnds ends;
    if (!path) return ends;
    CGPathApply(path->CGPath(), [&ends](const CGPathElement& element) {
        switch (element.type) {
            // A move-to starts a new subpath, so both ends follow it; the start is therefore the
            // last move-to, not the first.
            case kCGPathElementMoveToPoint: ends.start = ends.end = element.points[0]; break;
            case kCGPathElementAddLineToPoint: ends.end = element.points[0]; break;
            // The end is the element's last point: index 1 of a quadratic curve and 2 of a cubic
            // one, because the earlier points are control points.
            case kCGPathElementAddQuadCurveToPoint: ends.end = element.points[1]; break;
            case kCGPathElementAddCurveToPoint: ends.end = element.points[2]; break;
            case kCGPathElementCloseSubpath: ends.end = ends.start; break;
        }
    });
    return ends;
}
}  // namespace

CGPoint startPoint(const Ref<UIBezierPath>& path) { return pathEnds(path).start; }

CGPoint endPoint(const Ref<UIBezierPath>& path) { return pathEnds(path).end; }
