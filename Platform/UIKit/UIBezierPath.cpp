/*
 * Wraps one mutable path and the stroke and fill settings that go with it. Each factory starts
 * from an empty object made by bezierPath and then adds a shape. The building calls forward to
 * path_ and pass nullptr in the transform slot; only applyTransform passes a real transform there.
 * fill, stroke and addClip each fetch the current context, clear that context's path, add path_,
 * and then fill, stroke or clip it. fill uses only the fill rule, while stroke applies the line
 * settings inside a saved graphics state. setCGPath and applyTransform replace path_ with a new
 * object instead of editing it.
 */
#include "Platform/UIKit/UIBezierPath.h"

#include <numbers>

#include "Platform/CoreGraphics/CGGeometry.h"
#include "Platform/UIKit/UIGraphics.h"

K_DEFINE_CLASS(UIBezierPath)

Ref<UIBezierPath> UIBezierPath::bezierPath() { return make<UIBezierPath>(); }

Ref<UIBezierPath> UIBezierPath::bezierPathWithRect(CGRect rect) {
    auto path = bezierPath();
    // nullptr in the first slot adds the rectangle untransformed, as in every building call here.
    path->path_->addRect(nullptr, rect);
    return path;
}

Ref<UIBezierPath> UIBezierPath::bezierPathWithOvalInRect(CGRect rect) {
    auto path = bezierPath();
    path->path_->addEllipseInRect(nullptr, rect);
    return path;
}

Ref<UIBezierPath> UIBezierPath::bezierPathWithRoundedRect(CGRect rect, CGFloat cornerRadius) {
    return bezierPathWithRoundedRect(rect, UIRectCornerAllCorners, {cornerRadius, cornerRadius});
}

// Only radii.width is read. It is capped at half the smaller side, so {0,0,100,40} with width 30
// gives r = min(30, 50, 20) = 20.
Ref<UIBezierPath> UIBezierPath::bezierPathWithRoundedRect(CGRect rect, NSUInteger corners, CGSize radii) {
    auto path = bezierPath();
    // Standardizing flips a negative width or height, so min and max below are the true edges.
    rect = CGRectStandardize(rect);
    CGFloat r = std::min({radii.width, rect.size.width / 2, rect.size.height / 2});
    CGFloat minX = CGRectGetMinX(rect), maxX = CGRectGetMaxX(rect), minY = CGRectGetMinY(rect),
            maxY = CGRectGetMaxY(rect);
    // A corner missing from the mask gets radius 0, which makes its arc step a sharp corner.
    auto radius = [&](NSUInteger corner) { return (corners & corner) ? r : 0; };
    // The path starts just past the top-left rounding, so the last arc in the loop ends where the
    // outline began.
    path->path_->moveToPoint(nullptr, {minX + radius(UIRectCornerTopLeft), minY});
    // Each arc step runs along one edge and rounds the corner at its first point, turning toward
    // its second point; the steps go clockwise on screen: top, right, bottom, left.
    path->path_->addArcToPoint(nullptr, {maxX, minY}, {maxX, maxY}, radius(UIRectCornerTopRight));
    path->path_->addArcToPoint(nullptr, {maxX, maxY}, {minX, maxY}, radius(UIRectCornerBottomRight));
    path->path_->addArcToPoint(nullptr, {minX, maxY}, {minX, minY}, radius(UIRectCornerBottomLeft));
    // This step rounds the top-left corner back toward the starting edge before the subpath is
    // closed.
    path->path_->addArcToPoint(nullptr, {minX, minY}, {maxX, minY}, radius(UIRectCornerTopLeft));
    path->path_->closeSubpath();
    return path;
}

Ref<UIBezierPath> UIBezierPath::bezierPathWithArcCenter(CGPoint centre, CGFloat radius, CGFloat startAngle,
                                                        CGFloat endAngle, bool clockwise) {
    auto path = bezierPath();
    path->addArcWithCenter(centre, radius, startAngle, endAngle, clockwise);
    return path;
}

Ref<UIBezierPath> UIBezierPath::bezierPathWithCGPath(const CGPathRef& cgPath) {
    auto path = bezierPath();
    path->setCGPath(cgPath);
    return path;
}

void UIBezierPath::moveToPoint(CGPoint point) { path_->moveToPoint(nullptr, point); }
void UIBezierPath::addLineToPoint(CGPoint point) { path_->addLineToPoint(nullptr, point); }
void UIBezierPath::addCurveToPoint(CGPoint end, CGPoint c1, CGPoint c2) { path_->addCurveToPoint(nullptr, c1, c2, end); }
void UIBezierPath::addQuadCurveToPoint(CGPoint end, CGPoint control) {
    path_->addQuadCurveToPoint(nullptr, control, end);
}

void UIBezierPath::addArcWithCenter(CGPoint centre, CGFloat radius, CGFloat startAngle, CGFloat endAngle,
                                    bool clockwise) {
    // Clockwise on a y-down screen is the direction of increasing angles, the opposite of the y-up sense
    // of the path functions.
    path_->addArc(nullptr, centre, radius, startAngle, endAngle, !clockwise);
}

void UIBezierPath::closePath() { path_->closeSubpath(); }
void UIBezierPath::removeAllPoints() { path_->removeAllPoints(); }

void UIBezierPath::appendPath(const Ref<UIBezierPath>& other) {
    // A null path is ignored instead of being appended.
    if (other) path_->addPath(nullptr, other->path_);
}

void UIBezierPath::applyTransform(CGAffineTransform transform) {
    // The old path is added to a new one through the transform, and then path_ is swapped to the
    // new one.
    auto transformed = CGMutablePath::path();
    transformed->addPath(&transform, path_);
    path_ = transformed;
}

CGPathRef UIBezierPath::CGPath() const { return as<::CGPath>(path_->copy()); }

void UIBezierPath::setCGPath(const CGPathRef& path) {
    // A null path resets to an empty path. Otherwise a mutable copy is taken, so later edits here
    // leave the caller's path unchanged.
    path_ = path ? as<CGMutablePath>(path->mutableCopy()) : CGMutablePath::path();
}

// An empty path reports CGRectZero instead of whatever boundingBox gives.
CGRect UIBezierPath::bounds() const { return path_->isEmpty() ? CGRectZero : path_->boundingBox(); }

namespace {
// Sets the line width, cap, join and miter limit for stroking. An empty dash leaves the context's
// current dash in force.
void applySettings(const CGContextRef& c, CGFloat width, CGLineCap cap, CGLineJoin join, CGFloat miter,
                   const std::vector<CGFloat>& dash, CGFloat phase) {
    CGContextSetLineWidth(c, width);
    CGContextSetLineCap(c, cap);
    CGContextSetLineJoin(c, join);
    CGContextSetMiterLimit(c, miter);
    if (!dash.empty()) CGContextSetLineDash(c, phase, dash.data(), dash.size());
}
}  // namespace

// With no current context this does nothing. The colour comes from the context, as set through
// UIColor::setFill.
void UIBezierPath::fill() const {
    auto c = UIGraphicsGetCurrentContext();
    if (!c) return;
    CGContextSaveGState(c);
    // Clearing the context's path first means only this path is filled, and not anything already
    // added to the context.
    CGContextBeginPath(c);
    CGContextAddPath(c, path_);
    CGContextDrawPath(c, evenOdd_ ? kCGPathEOFill : kCGPathFill);
    CGContextRestoreGState(c);
}

// The line settings are applied after the save, so the restore removes them again.
void UIBezierPath::stroke() const {
    auto c = UIGraphicsGetCurrentContext();
    if (!c) return;
    CGContextSaveGState(c);
    applySettings(c, lineWidth_, lineCap_, lineJoin_, miterLimit_, dash_, dashPhase_);
    CGContextBeginPath(c);
    CGContextAddPath(c, path_);
    CGContextStrokePath(c);
    CGContextRestoreGState(c);
}

// There is no save or restore here: the clip stays on the context until the caller restores an
// earlier state.
void UIBezierPath::addClip() const {
    auto c = UIGraphicsGetCurrentContext();
    if (!c) return;
    CGContextBeginPath(c);
    CGContextAddPath(c, path_);
    if (evenOdd_) {
        CGContextEOClip(c);
    } else {
        CGContextClip(c);
    }
}

// The path is copied as a mutable copy, so edits to either object do not reach the other; the dash
// vector is copied by value.
Id UIBezierPath::copy() const {
    auto copy = make<UIBezierPath>();
    copy->path_ = as<CGMutablePath>(path_->mutableCopy());
    copy->lineWidth_ = lineWidth_;
    copy->lineCap_ = lineCap_;
    copy->lineJoin_ = lineJoin_;
    copy->miterLimit_ = miterLimit_;
    copy->evenOdd_ = evenOdd_;
    copy->dash_ = dash_;
    copy->dashPhase_ = dashPhase_;
    return copy;
}
