#pragma once
// Paths: sequences of move, line, quadratic and cubic curve and close elements. Arcs, rectangles and
// ellipses are stored as the curves that approximate them, as the platform stores them. A path is an
// object, so that it can be an animation value.

#include <functional>
#include <vector>

#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/CoreGraphics/CoreGraphicsFwd.h"
#include "Platform/Foundation/NSObject.h"

enum CGPathElementType : int {
    kCGPathElementMoveToPoint = 0,
    kCGPathElementAddLineToPoint = 1,
    kCGPathElementAddQuadCurveToPoint = 2,
    kCGPathElementAddCurveToPoint = 3,
    kCGPathElementCloseSubpath = 4,
};

struct CGPathElement {
    CGPathElementType type;
    // Control points then the end point: 1 for move and line, 2 for quadratic, 3 for cubic, 0 for close.
    CGPoint points[3];
    bool operator==(const CGPathElement& other) const;
    int pointCount() const;
};

class CGPath : public NSObject {
    K_CLASS(CGPath, NSObject)
    static Ref<CGPath> path();

    const std::vector<CGPathElement>& elements() const { return elements_; }
    bool isEmpty() const { return elements_.empty(); }
    // The end point of the last element (the subpath's start after a close); zero for an empty path.
    CGPoint currentPoint() const { return current_; }
    // The smallest rectangle holding every point, control points included; CGRectNull when empty.
    CGRect boundingBox() const;
    // The smallest rectangle holding the drawn outline (curves evaluated).
    CGRect pathBoundingBox() const;
    // The path as polylines, one per subpath, with curves cut into segments no further than the
    // tolerance from the curve; closed subpaths end at their start point.
    std::vector<std::vector<CGPoint>> flattened(CGFloat tolerance = 0.25) const;
    // Whether the point lies inside the filled path (non-zero or even-odd rule).
    bool containsPoint(CGPoint point, bool evenOdd = false) const;

    // "M x y L x y Q ... C ... Z": each element's letter and points.
    Ref<NSString> description() const override;
    void appendDescription(NSDescription::Text& out, int level) const override;
    NSUInteger hash() const override { return elements_.size(); }
    Id copy() const override;
    Id mutableCopy() const override;

protected:
    CGPath() = default;
    bool isEqualToObject(const NSObject& other) const override;

    friend class CGMutablePath;
    std::vector<CGPathElement> elements_;
    CGPoint current_{};
    CGPoint subpathStart_{};
};

class CGMutablePath : public CGPath {
    K_CLASS(CGMutablePath, CGPath)
    static Ref<CGMutablePath> path();

    // Each method applies the transform (when given) to the points it adds.
    void moveToPoint(const CGAffineTransform* m, CGPoint p);
    void addLineToPoint(const CGAffineTransform* m, CGPoint p);
    void addQuadCurveToPoint(const CGAffineTransform* m, CGPoint control, CGPoint end);
    void addCurveToPoint(const CGAffineTransform* m, CGPoint control1, CGPoint control2, CGPoint end);
    void closeSubpath();
    // An arc of the circle around the centre from the start to the end angle (radians, measured from the
    // x axis towards the y axis). clockwise means decreasing angles. A line joins the current point to
    // the arc's start; with no current point the arc starts a new subpath. A sweep of 2 pi or more
    // draws the whole circle.
    void addArc(const CGAffineTransform* m, CGPoint centre, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                bool clockwise);
    // The arc of the given radius tangent to the line from the current point to p1 and to the line from
    // p1 to p2, preceded by a line to its first tangent point.
    void addArcToPoint(const CGAffineTransform* m, CGPoint p1, CGPoint p2, CGFloat radius);
    void addRect(const CGAffineTransform* m, CGRect rect);
    void addRects(const CGAffineTransform* m, const std::vector<CGRect>& rects);
    void addLines(const CGAffineTransform* m, const std::vector<CGPoint>& points);
    void addEllipseInRect(const CGAffineTransform* m, CGRect rect);
    void addRoundedRect(const CGAffineTransform* m, CGRect rect, CGFloat cornerWidth, CGFloat cornerHeight);
    void addPath(const CGAffineTransform* m, const Ref<CGPath>& other);
    void removeAllPoints();

    Id copy() const override;

protected:
    CGMutablePath() = default;

private:
    void append(CGPathElementType type, std::initializer_list<CGPoint> points, const CGAffineTransform* m);
    void addArcSegments(const CGAffineTransform* m, CGPoint centre, CGFloat radius, double start, double sweep);
};

// The platform's functions over the classes above.
CGMutablePathRef CGPathCreateMutable();
CGPathRef CGPathCreateCopy(const CGPathRef& path);
CGMutablePathRef CGPathCreateMutableCopy(const CGPathRef& path);
CGPathRef CGPathCreateWithRect(CGRect rect, const CGAffineTransform* m);
CGPathRef CGPathCreateWithEllipseInRect(CGRect rect, const CGAffineTransform* m);
void CGPathMoveToPoint(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat x, CGFloat y);
void CGPathAddLineToPoint(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat x, CGFloat y);
void CGPathAddQuadCurveToPoint(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat cpx, CGFloat cpy,
                               CGFloat x, CGFloat y);
void CGPathAddCurveToPoint(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat cp1x, CGFloat cp1y,
                           CGFloat cp2x, CGFloat cp2y, CGFloat x, CGFloat y);
void CGPathAddArc(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat x, CGFloat y, CGFloat radius,
                  CGFloat startAngle, CGFloat endAngle, bool clockwise);
void CGPathAddArcToPoint(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat x1, CGFloat y1, CGFloat x2,
                         CGFloat y2, CGFloat radius);
void CGPathAddRect(const CGMutablePathRef& path, const CGAffineTransform* m, CGRect rect);
void CGPathAddEllipseInRect(const CGMutablePathRef& path, const CGAffineTransform* m, CGRect rect);
void CGPathAddPath(const CGMutablePathRef& path, const CGAffineTransform* m, const CGPathRef& other);
void CGPathCloseSubpath(const CGMutablePathRef& path);
bool CGPathIsEmpty(const CGPathRef& path);
CGPoint CGPathGetCurrentPoint(const CGPathRef& path);
CGRect CGPathGetBoundingBox(const CGPathRef& path);
CGRect CGPathGetPathBoundingBox(const CGPathRef& path);
bool CGPathEqualToPath(const CGPathRef& a, const CGPathRef& b);
bool CGPathContainsPoint(const CGPathRef& path, const CGAffineTransform* m, CGPoint point, bool eoFill);
void CGPathApply(const CGPathRef& path, const std::function<void(const CGPathElement&)>& function);
