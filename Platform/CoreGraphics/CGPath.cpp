/*
 * Stores a path as a vector of elements whose points have already been mapped through each call's
 * transform, and derives everything else from that vector. Every builder in CGMutablePath ends in
 * append, which keeps current_ and subpathStart_ in step with the last element stored. Arcs,
 * ellipses and rounded corners become cubic pieces from addArcSegments, which adds no move of its
 * own, so its caller must first put the current point at the arc's start. Readers use either the
 * raw points (boundingBox, description, equality) or flattened, which cuts curves into polylines
 * within a tolerance (pathBoundingBox, containsPoint). The C-style functions at the end check for
 * a null path and then forward to the methods.
 */
#include "Platform/CoreGraphics/CGPath.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/Foundation/NSDescription.h"
#include "Platform/Foundation/NSString.h"

K_DEFINE_CLASS(CGPath)
K_DEFINE_CLASS(CGMutablePath)

namespace {
constexpr double kTwoPi = 2 * std::numbers::pi;

CGPoint lerp(CGPoint a, CGPoint b, double t) {
    return {CGFloat(a.x + (b.x - a.x) * t), CGFloat(a.y + (b.y - a.y) * t)};
}

// Bernstein form of a cubic at t in [0, 1]: t = 0 gives p0, t = 1 gives p3.
CGPoint cubicAt(CGPoint p0, CGPoint p1, CGPoint p2, CGPoint p3, double t) {
    double u = 1 - t;
    double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return {CGFloat(a * p0.x + b * p1.x + c * p2.x + d * p3.x), CGFloat(a * p0.y + b * p1.y + c * p2.y + d * p3.y)};
}

// The number of straight pieces that keep a cubic within the tolerance of its curve.
int piecesFor(CGPoint p0, CGPoint p1, CGPoint p2, CGPoint p3, CGFloat tolerance) {
    // The larger second difference of the control polygon measures how far the cubic bends away
    // from its chord.
    double dd = std::max(std::hypot(p0.x - 2 * p1.x + p2.x, p0.y - 2 * p1.y + p2.y),
                         std::hypot(p1.x - 2 * p2.x + p3.x, p1.y - 2 * p2.y + p3.y));
    // Pieces grow with the square root of the bend over the tolerance, and the tolerance is
    // floored at 1e-3 so that zero cannot divide. For example, a bend of 100 at tolerance 0.25
    // gives sqrt(300), about 17.3, so 18 pieces.
    int n = static_cast<int>(std::ceil(std::sqrt(0.75 * dd / std::max<double>(tolerance, 1e-3))));
    // At least one piece, even for a straight cubic, and at most 512, however sharp the bend or
    // small the tolerance.
    return std::clamp(n, 1, 512);
}
}  // namespace

// Only the points this type uses are compared, so whatever sits in the unused slots of points
// never makes two elements unequal.
bool CGPathElement::operator==(const CGPathElement& other) const {
    if (type != other.type) return false;
    for (int i = 0; i < pointCount(); ++i) {
        if (!(points[i] == other.points[i])) return false;
    }
    return true;
}

int CGPathElement::pointCount() const {
    switch (type) {
        case kCGPathElementMoveToPoint:
        case kCGPathElementAddLineToPoint: return 1;
        case kCGPathElementAddQuadCurveToPoint: return 2;
        case kCGPathElementAddCurveToPoint: return 3;
        default: return 0;
    }
}

Ref<CGPath> CGPath::path() { return make<CGPath>(); }

CGRect CGPath::boundingBox() const {
    CGRect box = CGRectNull;
    for (const auto& e : elements_) {
        // Each point is joined as a zero-size rectangle. Starting from CGRectNull, the first point
        // becomes the box.
        for (int i = 0; i < e.pointCount(); ++i) box = CGRectUnion(box, {e.points[i], {0, 0}});
    }
    return box;
}

CGRect CGPath::pathBoundingBox() const {
    CGRect box = CGRectNull;
    // Uses a finer tolerance than the default of flattened, so the evaluated curves sit close to
    // their true extent.
    for (const auto& polyline : flattened(0.05)) {
        for (CGPoint p : polyline) box = CGRectUnion(box, {p, {0, 0}});
    }
    return box;
}

std::vector<std::vector<CGPoint>> CGPath::flattened(CGFloat tolerance) const {
    std::vector<std::vector<CGPoint>> result;
    CGPoint current{}, start{};
    // Gives a subpath that starts without a move a first polyline, opened at the current point,
    // which is zero before any element.
    auto ensure = [&] {
        if (result.empty()) result.push_back({current});
    };
    for (const auto& e : elements_) {
        switch (e.type) {
            case kCGPathElementMoveToPoint:
                current = start = e.points[0];
                result.push_back({current});
                break;
            case kCGPathElementAddLineToPoint:
                ensure();
                current = e.points[0];
                result.back().push_back(current);
                break;
            case kCGPathElementAddQuadCurveToPoint: {
                ensure();
                // Raises the quadratic to a cubic with the same shape. Each inner control point
                // lies two thirds of the way from an end point toward the quadratic's control
                // point.
                CGPoint c1 = lerp(current, e.points[0], 2.0 / 3), c2 = lerp(e.points[1], e.points[0], 2.0 / 3);
                int n = piecesFor(current, c1, c2, e.points[1], tolerance);
                // Starts at i = 1 because the polyline already ends at the current point. The last
                // sample, at t = 1, is exactly the end point.
                for (int i = 1; i <= n; ++i) result.back().push_back(cubicAt(current, c1, c2, e.points[1], double(i) / n));
                current = e.points[1];
                break;
            }
            case kCGPathElementAddCurveToPoint: {
                ensure();
                int n = piecesFor(current, e.points[0], e.points[1], e.points[2], tolerance);
                for (int i = 1; i <= n; ++i) {
                    result.back().push_back(cubicAt(current, e.points[0], e.points[1], e.points[2], double(i) / n));
                }
                current = e.points[2];
                break;
            }
            case kCGPathElementCloseSubpath:
                ensure();
                // Ends the polyline at the subpath's start and opens a new one there. Drawing that
                // continues after a close therefore begins at the start point.
                result.back().push_back(start);
                current = start;
                result.push_back({current});
                break;
        }
    }
    // Drops polylines with fewer than two points: a lone move, or the one opened after a close
    // that nothing extended.
    std::erase_if(result, [](const std::vector<CGPoint>& p) { return p.size() < 2; });
    return result;
}

// Casts a ray from the point toward increasing x and counts the edges it crosses. The curves are
// flattened at the default tolerance.
bool CGPath::containsPoint(CGPoint point, bool evenOdd) const {
    int winding = 0, crossings = 0;
    for (auto polyline : flattened()) {
        // The copy of the polyline is closed here so that its closing edge counts as well.
        if (!(polyline.front() == polyline.back())) polyline.push_back(polyline.front());  // filling closes
        for (size_t i = 0; i + 1 < polyline.size(); ++i) {
            CGPoint a = polyline[i], b = polyline[i + 1];
            // Half-open test: an edge counts only when one end is at or below point.y and the
            // other is above it. A vertex lying exactly on the ray is counted once, not twice, and
            // horizontal edges are never counted.
            if ((a.y <= point.y) != (b.y <= point.y)) {
                // The x where the edge meets the horizontal line through the point. The test above
                // guarantees that b.y - a.y is not zero.
                double x = a.x + (point.y - a.y) * (double(b.x) - a.x) / (double(b.y) - a.y);
                if (x > point.x) {
                    ++crossings;
                    // Upward edges add one and downward edges subtract one, so two opposing
                    // windings cancel under the non-zero rule while still counting as two
                    // crossings for even-odd.
                    winding += b.y > a.y ? 1 : -1;
                }
            }
        }
    }
    return evenOdd ? (crossings % 2) != 0 : winding != 0;
}

Ref<NSString> CGPath::description() const { return NSDescription::describe(*this); }

void CGPath::appendDescription(NSDescription::Text& out, int) const {
    // Element by element, so that a bounded text stops at its bound.
    static const char* names[] = {"M", "L", "Q", "C", "Z"};
    for (size_t n = 0; n < elements_.size() && !out.isFull(); ++n) {
        const auto& e = elements_[n];
        if (n) out.append(' ');
        // Indexed by the element type, whose values 0 to 4 follow the order M, L, Q, C, Z.
        out.append(names[e.type]);
        for (int i = 0; i < e.pointCount(); ++i) {
            char buffer[64];
            std::snprintf(buffer, sizeof buffer, " %g %g", double(e.points[i].x), double(e.points[i].y));
            out.append(buffer);
        }
    }
}

Id CGPath::copy() const {
    auto copy = make<CGPath>();
    // Copies the element vector, so later changes to the source do not reach the copy. The current
    // point and subpath start come along so that the copy can go on from the same place.
    copy->elements_ = elements_;
    copy->current_ = current_;
    copy->subpathStart_ = subpathStart_;
    return copy;
}

Id CGPath::mutableCopy() const {
    // Same state as copy, but in a CGMutablePath, so the caller can keep building on it.
    auto copy = make<CGMutablePath>();
    copy->elements_ = elements_;
    copy->current_ = current_;
    copy->subpathStart_ = subpathStart_;
    return copy;
}

bool CGPath::isEqualToObject(const NSObject& other) const {
    auto* path = dynamic_cast<const CGPath*>(&other);
    // Compares the elements only: the current point and subpath start do not take part.
    return path && path->elements_ == elements_;
}

Ref<CGMutablePath> CGMutablePath::path() { return make<CGMutablePath>(); }

// Answers an immutable CGPath holding the same elements, not another mutable path.
Id CGMutablePath::copy() const { return CGPath::copy(); }

void CGMutablePath::append(CGPathElementType type, std::initializer_list<CGPoint> points, const CGAffineTransform* m) {
    CGPathElement e{type, {}};
    int i = 0;
    // Points are stored after the transform, so current_ and subpathStart_ are in the path's
    // space, not the caller's.
    for (CGPoint p : points) e.points[i++] = m ? CGPointApplyAffineTransform(p, *m) : p;
    if (type == kCGPathElementMoveToPoint) subpathStart_ = e.points[0];
    // A close has no points, so the current point returns to the subpath's start. The max guards
    // the index for a close, where i is 0.
    current_ = type == kCGPathElementCloseSubpath ? subpathStart_ : e.points[std::max(0, i - 1)];
    elements_.push_back(e);
}

void CGMutablePath::moveToPoint(const CGAffineTransform* m, CGPoint p) {
    // Consecutive moves keep only the last, as the platform does.
    if (!elements_.empty() && elements_.back().type == kCGPathElementMoveToPoint) elements_.pop_back();
    append(kCGPathElementMoveToPoint, {p}, m);
}

void CGMutablePath::addLineToPoint(const CGAffineTransform* m, CGPoint p) {
    if (elements_.empty()) {
        // With nothing stored, a line only sets the current point: it becomes a move.
        moveToPoint(m, p);
        return;
    }
    append(kCGPathElementAddLineToPoint, {p}, m);
}

void CGMutablePath::addQuadCurveToPoint(const CGAffineTransform* m, CGPoint control, CGPoint end) {
    // An empty path first moves to the control point, so the curve has a start.
    if (elements_.empty()) moveToPoint(m, control);
    append(kCGPathElementAddQuadCurveToPoint, {control, end}, m);
}

void CGMutablePath::addCurveToPoint(const CGAffineTransform* m, CGPoint c1, CGPoint c2, CGPoint end) {
    if (elements_.empty()) moveToPoint(m, c1);
    append(kCGPathElementAddCurveToPoint, {c1, c2, end}, m);
}

void CGMutablePath::closeSubpath() {
    // Does nothing on an empty path or right after another close, so closes never repeat.
    if (elements_.empty() || elements_.back().type == kCGPathElementCloseSubpath) return;
    append(kCGPathElementCloseSubpath, {}, nullptr);
}

void CGMutablePath::addArcSegments(const CGAffineTransform* m, CGPoint centre, CGFloat radius, double start,
                                   double sweep) {
    // Cubic pieces of at most a quarter turn each.
    int pieces = std::max(1, static_cast<int>(std::ceil(std::fabs(sweep) / (std::numbers::pi / 2) - 1e-5)));
    double step = sweep / pieces;
    // The standard handle length for a cubic that approximates a circular arc of this step, about
    // 0.552 for a quarter turn. For a negative step k is negative, which flips the handles to run
    // with decreasing angles.
    double k = 4.0 / 3.0 * std::tan(step / 4);
    for (int i = 0; i < pieces; ++i) {
        double a0 = start + i * step, a1 = a0 + step;
        CGPoint p0{CGFloat(centre.x + radius * std::cos(a0)), CGFloat(centre.y + radius * std::sin(a0))};
        CGPoint p3{CGFloat(centre.x + radius * std::cos(a1)), CGFloat(centre.y + radius * std::sin(a1))};
        // Each handle lies along the tangent at its end point, whose direction is (-sin a, cos a),
        // scaled by k times the radius.
        CGPoint p1{CGFloat(p0.x - k * radius * std::sin(a0)), CGFloat(p0.y + k * radius * std::cos(a0))};
        CGPoint p2{CGFloat(p3.x + k * radius * std::sin(a1)), CGFloat(p3.y - k * radius * std::cos(a1))};
        append(kCGPathElementAddCurveToPoint, {p1, p2, p3}, m);
    }
}

void CGMutablePath::addArc(const CGAffineTransform* m, CGPoint centre, CGFloat radius, CGFloat startAngle,
                           CGFloat endAngle, bool clockwise) {
    double start = startAngle, end = endAngle;
    double sweep = end - start;
    // Sweeps within 1e-6 of a full turn or more become exactly one turn in the asked direction.
    if (std::fabs(sweep) >= kTwoPi - 1e-6) {
        sweep = clockwise ? -kTwoPi : kTwoPi;
    } else if (clockwise) {
        while (sweep > 0) sweep -= kTwoPi;
    } else {
        while (sweep < 0) sweep += kTwoPi;
    }
    CGPoint first{CGFloat(centre.x + radius * std::cos(start)), CGFloat(centre.y + radius * std::sin(start))};
    // current_ is in the path's space, so the arc's start is mapped the same way before the two
    // are compared.
    CGPoint firstDevice = m ? CGPointApplyAffineTransform(first, *m) : first;
    if (elements_.empty() || elements_.back().type == kCGPathElementCloseSubpath) {
        // After a close the arc still begins its own subpath, even though the current point has
        // returned to that subpath's start.
        append(kCGPathElementMoveToPoint, {first}, m);
    } else if (!(current_ == firstDevice)) {
        // The joining line is added only when the current point is not already at the arc's start.
        append(kCGPathElementAddLineToPoint, {first}, m);
    }
    // A zero sweep or a radius that is not positive leaves only the move or line to the start
    // point.
    if (sweep != 0 && radius > 0) addArcSegments(m, centre, radius, start, sweep);
}

void CGMutablePath::addArcToPoint(const CGAffineTransform* m, CGPoint p1, CGPoint p2, CGFloat radius) {
    if (elements_.empty()) {
        moveToPoint(m, p1);
        return;
    }
    // The current point is in the path's space; bring it back to the caller's space.
    CGPoint p0 = m ? CGPointApplyAffineTransform(current_, CGAffineTransformInvert(*m)) : current_;
    // u runs from the corner p1 back to the current point, and v runs from p1 to p2.
    double ux = p0.x - p1.x, uy = p0.y - p1.y, vx = p2.x - p1.x, vy = p2.y - p1.y;
    double lu = std::hypot(ux, uy), lv = std::hypot(vx, vy);
    double cross = ux * vy - uy * vx;
    // A zero radius, a zero-length leg, or legs nearly parallel relative to their lengths give no
    // single tangent circle.
    if (radius <= 0 || lu == 0 || lv == 0 || std::fabs(cross) < 1e-9 * lu * lv) {
        addLineToPoint(m, p1);  // degenerate corner: a straight line to the corner
        return;
    }
    ux /= lu, uy /= lu, vx /= lv, vy /= lv;
    double angle = std::acos(std::clamp(ux * vx + uy * vy, -1.0, 1.0));  // between the two legs
    // Distance from the corner to each tangent point. For a right angle and radius 10 it is 10 /
    // tan(45 degrees) = 10.
    double tangent = radius / std::tan(angle / 2);
    CGPoint t1{CGFloat(p1.x + ux * tangent), CGFloat(p1.y + uy * tangent)};
    CGPoint t2{CGFloat(p1.x + vx * tangent), CGFloat(p1.y + vy * tangent)};
    // The centre lies on the bisector, at radius from both legs.
    double bx = ux + vx, by = uy + vy, lb = std::hypot(bx, by);
    // For the right angle and radius 10, the centre lies 10 / sin(45 degrees), about 14.14, from
    // the corner.
    double centreDistance = radius / std::sin(angle / 2);
    CGPoint centre{CGFloat(p1.x + bx / lb * centreDistance), CGFloat(p1.y + by / lb * centreDistance)};
    double a0 = std::atan2(t1.y - centre.y, t1.x - centre.x);
    double a1 = std::atan2(t2.y - centre.y, t2.x - centre.x);
    double sweep = a1 - a0;
    while (sweep > std::numbers::pi) sweep -= kTwoPi;
    while (sweep < -std::numbers::pi) sweep += kTwoPi;
    CGPoint t1Device = m ? CGPointApplyAffineTransform(t1, *m) : t1;
    // Skips the joining line when the current point is already the first tangent point.
    if (!(current_ == t1Device)) append(kCGPathElementAddLineToPoint, {t1}, m);
    // Relies on the line above, or on the current point, already being at t1, because
    // addArcSegments adds no move.
    addArcSegments(m, centre, radius, a0, sweep);
}

void CGMutablePath::addRect(const CGAffineTransform* m, CGRect r) {
    // Standardizing makes negative widths and heights positive, so every rectangle is traced in
    // the same order of corners from its minimum origin.
    r = CGRectStandardize(r);
    // Always starts a new subpath, even when the path's current point is elsewhere.
    append(kCGPathElementMoveToPoint, {r.origin}, m);
    append(kCGPathElementAddLineToPoint, {{r.origin.x + r.size.width, r.origin.y}}, m);
    append(kCGPathElementAddLineToPoint, {{r.origin.x + r.size.width, r.origin.y + r.size.height}}, m);
    append(kCGPathElementAddLineToPoint, {{r.origin.x, r.origin.y + r.size.height}}, m);
    closeSubpath();
}

void CGMutablePath::addRects(const CGAffineTransform* m, const std::vector<CGRect>& rects) {
    for (CGRect r : rects) addRect(m, r);
}

void CGMutablePath::addLines(const CGAffineTransform* m, const std::vector<CGPoint>& points) {
    for (size_t i = 0; i < points.size(); ++i) {
        if (i == 0) {
            moveToPoint(m, points[i]);
        } else {
            addLineToPoint(m, points[i]);
        }
    }
}

void CGMutablePath::addEllipseInRect(const CGAffineTransform* m, CGRect r) {
    r = CGRectStandardize(r);
    CGFloat rx = r.size.width / 2, ry = r.size.height / 2;
    CGPoint c{r.origin.x + rx, r.origin.y + ry};
    // A unit circle scaled into the rectangle, starting at its right end and running with increasing angles.
    CGAffineTransform local = CGAffineTransformConcat(CGAffineTransformMake(rx, 0, 0, ry, c.x, c.y),
                                                      m ? *m : CGAffineTransformIdentity);
    append(kCGPathElementMoveToPoint, {{1, 0}}, &local);
    addArcSegments(&local, {0, 0}, 1, 0, kTwoPi);
    closeSubpath();
}

void CGMutablePath::addRoundedRect(const CGAffineTransform* m, CGRect r, CGFloat cw, CGFloat ch) {
    r = CGRectStandardize(r);
    // Corner sizes are capped at half of each side. For example, a 100 by 40 rectangle with both
    // corner sizes 30 keeps 30 across but gets 20 down.
    cw = std::min(cw, r.size.width / 2);
    ch = std::min(ch, r.size.height / 2);
    // Corners with no size give a plain rectangle.
    if (cw <= 0 || ch <= 0) {
        addRect(m, r);
        return;
    }
    CGFloat minX = r.origin.x, minY = r.origin.y, maxX = minX + r.size.width, maxY = minY + r.size.height;
    auto corner = [&](CGFloat cx, CGFloat cy, double start) {
        // Each corner is a quarter of a unit circle, scaled to cw by ch and centred inside the
        // corner, so elliptical corners come from unequal sizes.
        CGAffineTransform local =
            CGAffineTransformConcat(CGAffineTransformMake(cw, 0, 0, ch, cx, cy), m ? *m : CGAffineTransformIdentity);
        addArcSegments(&local, {0, 0}, 1, start, std::numbers::pi / 2);
    };
    // Starts on the minY edge where the first corner begins, and goes round through the corners at
    // angles -pi/2, 0, pi/2 and pi.
    append(kCGPathElementMoveToPoint, {{maxX - cw, minY}}, m);
    corner(maxX - cw, minY + ch, -std::numbers::pi / 2);
    append(kCGPathElementAddLineToPoint, {{maxX, maxY - ch}}, m);
    corner(maxX - cw, maxY - ch, 0);
    append(kCGPathElementAddLineToPoint, {{minX + cw, maxY}}, m);
    corner(minX + cw, maxY - ch, std::numbers::pi / 2);
    append(kCGPathElementAddLineToPoint, {{minX, minY + ch}}, m);
    corner(minX + cw, minY + ch, std::numbers::pi);
    closeSubpath();
}

void CGMutablePath::addPath(const CGAffineTransform* m, const Ref<CGPath>& other) {
    if (!other) return;
    for (const auto& e : other->elements()) {
        switch (e.type) {
            // Points are re-appended through append with the new transform. This leaves out the
            // merging of consecutive moves and the implicit moves of the builders, and keeps
            // current_ and subpathStart_ up to date.
            case kCGPathElementMoveToPoint: append(e.type, {e.points[0]}, m); break;
            case kCGPathElementAddLineToPoint: append(e.type, {e.points[0]}, m); break;
            case kCGPathElementAddQuadCurveToPoint: append(e.type, {e.points[0], e.points[1]}, m); break;
            case kCGPathElementAddCurveToPoint: append(e.type, {e.points[0], e.points[1], e.points[2]}, m); break;
            // A close carries no points, so no transform is passed.
            case kCGPathElementCloseSubpath: append(e.type, {}, nullptr); break;
        }
    }
}

void CGMutablePath::removeAllPoints() {
    elements_.clear();
    current_ = subpathStart_ = {};
}

CGMutablePathRef CGPathCreateMutable() { return CGMutablePath::path(); }
CGPathRef CGPathCreateCopy(const CGPathRef& path) { return path ? as<CGPath>(path->copy()) : nullptr; }
CGMutablePathRef CGPathCreateMutableCopy(const CGPathRef& path) {
    return path ? as<CGMutablePath>(path->mutableCopy()) : nullptr;
}
CGPathRef CGPathCreateWithRect(CGRect rect, const CGAffineTransform* m) {
    auto path = CGMutablePath::path();
    path->addRect(m, rect);
    return path;
}
CGPathRef CGPathCreateWithEllipseInRect(CGRect rect, const CGAffineTransform* m) {
    auto path = CGMutablePath::path();
    path->addEllipseInRect(m, rect);
    return path;
}
void CGPathMoveToPoint(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat x, CGFloat y) {
    if (path) path->moveToPoint(m, {x, y});
}
void CGPathAddLineToPoint(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat x, CGFloat y) {
    if (path) path->addLineToPoint(m, {x, y});
}
void CGPathAddQuadCurveToPoint(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat cpx, CGFloat cpy,
                               CGFloat x, CGFloat y) {
    if (path) path->addQuadCurveToPoint(m, {cpx, cpy}, {x, y});
}
void CGPathAddCurveToPoint(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat cp1x, CGFloat cp1y,
                           CGFloat cp2x, CGFloat cp2y, CGFloat x, CGFloat y) {
    if (path) path->addCurveToPoint(m, {cp1x, cp1y}, {cp2x, cp2y}, {x, y});
}
void CGPathAddArc(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat x, CGFloat y, CGFloat radius,
                  CGFloat startAngle, CGFloat endAngle, bool clockwise) {
    if (path) path->addArc(m, {x, y}, radius, startAngle, endAngle, clockwise);
}
void CGPathAddArcToPoint(const CGMutablePathRef& path, const CGAffineTransform* m, CGFloat x1, CGFloat y1, CGFloat x2,
                         CGFloat y2, CGFloat radius) {
    if (path) path->addArcToPoint(m, {x1, y1}, {x2, y2}, radius);
}
void CGPathAddRect(const CGMutablePathRef& path, const CGAffineTransform* m, CGRect rect) {
    if (path) path->addRect(m, rect);
}
void CGPathAddEllipseInRect(const CGMutablePathRef& path, const CGAffineTransform* m, CGRect rect) {
    if (path) path->addEllipseInRect(m, rect);
}
void CGPathAddPath(const CGMutablePathRef& path, const CGAffineTransform* m, const CGPathRef& other) {
    if (path) path->addPath(m, other);
}
void CGPathCloseSubpath(const CGMutablePathRef& path) {
    if (path) path->closeSubpath();
}
bool CGPathIsEmpty(const CGPathRef& path) { return !path || path->isEmpty(); }
CGPoint CGPathGetCurrentPoint(const CGPathRef& path) { return path ? path->currentPoint() : CGPointZero; }
CGRect CGPathGetBoundingBox(const CGPathRef& path) { return path ? path->boundingBox() : CGRectNull; }
CGRect CGPathGetPathBoundingBox(const CGPathRef& path) { return path ? path->pathBoundingBox() : CGRectNull; }
bool CGPathEqualToPath(const CGPathRef& a, const CGPathRef& b) {
    // Two null paths are equal; a null path never equals a path that exists.
    if (!a || !b) return !a && !b;
    return a->isEqual(b);
}
bool CGPathContainsPoint(const CGPathRef& path, const CGAffineTransform* m, CGPoint point, bool eoFill) {
    if (!path) return false;
    // The transform maps the point into the path's space; the path itself is not transformed.
    if (m) point = CGPointApplyAffineTransform(point, *m);
    return path->containsPoint(point, eoFill);
}
void CGPathApply(const CGPathRef& path, const std::function<void(const CGPathElement&)>& function) {
    if (!path || !function) return;
    // Elements are handed over with their points as stored, already transformed.
    for (const auto& e : path->elements()) function(e);
}
