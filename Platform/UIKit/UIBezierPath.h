/*
 * A single object owns one mutable path plus its stroke and fill settings. Instances come only
 * from the static factories or make, because the constructor is protected. The defaults are width
 * 1, butt caps, miter joins, a miter limit of 10, the non-zero fill rule and no dash. The fill
 * rule is shared: containsPoint, fill and addClip all read evenOdd_, so one setting changes
 * hit-testing, filling and clipping together.
 */
#pragma once
// A path with its drawing settings (line width, caps, joins, fill rule, dash) that draws itself into the
// current context. Angles of arcs are measured as UIKit measures them: clockwise means clockwise on the
// screen, whose y axis points down.

#include <vector>

#include "Platform/CoreGraphics/CGContext.h"
#include "Platform/CoreGraphics/CGPath.h"

// Bit flags that are combined with |, as in TopLeft | BottomRight = 9.
enum UIRectCorner : NSUInteger {
    UIRectCornerTopLeft = 1 << 0,
    UIRectCornerTopRight = 1 << 1,
    UIRectCornerBottomLeft = 1 << 2,
    UIRectCornerBottomRight = 1 << 3,
    // 15 is the four corner bits together: 1 | 2 | 4 | 8.
    UIRectCornerAllCorners = 15,
};

class UIBezierPath : public NSObject {
    K_CLASS(UIBezierPath, NSObject)

    static Ref<UIBezierPath> bezierPath();
    static Ref<UIBezierPath> bezierPathWithRect(CGRect rect);
    static Ref<UIBezierPath> bezierPathWithOvalInRect(CGRect rect);
    static Ref<UIBezierPath> bezierPathWithRoundedRect(CGRect rect, CGFloat cornerRadius);
    static Ref<UIBezierPath> bezierPathWithRoundedRect(CGRect rect, NSUInteger corners, CGSize radii);
    static Ref<UIBezierPath> bezierPathWithArcCenter(CGPoint centre, CGFloat radius, CGFloat startAngle,
                                                     CGFloat endAngle, bool clockwise);
    static Ref<UIBezierPath> bezierPathWithCGPath(const CGPathRef& path);

    void moveToPoint(CGPoint point);
    void addLineToPoint(CGPoint point);
    // The end point comes first here, but it is passed last to the path, after both control
    // points.
    void addCurveToPoint(CGPoint end, CGPoint control1, CGPoint control2);
    // As with addCurveToPoint, the end point comes first here and the control point goes first to
    // the path.
    void addQuadCurveToPoint(CGPoint end, CGPoint control);
    void addArcWithCenter(CGPoint centre, CGFloat radius, CGFloat startAngle, CGFloat endAngle, bool clockwise);
    void closePath();
    void removeAllPoints();
    void appendPath(const Ref<UIBezierPath>& other);
    void applyTransform(CGAffineTransform transform);

    // A copy of the path as it stands.
    CGPathRef CGPath() const;
    void setCGPath(const CGPathRef& path);
    // Read from the path, so it follows the most recent move, line, curve or arc.
    CGPoint currentPoint() const { return path_->currentPoint(); }
    bool isEmpty() const { return path_->isEmpty(); }
    CGRect bounds() const;
    // Hit-testing uses the same fill rule as fill, so a point inside a hole counts as outside only
    // under the even-odd rule.
    bool containsPoint(CGPoint point) const { return path_->containsPoint(point, evenOdd_); }

    CGFloat lineWidth() const { return lineWidth_; }
    void setLineWidth(CGFloat width) { lineWidth_ = width; }
    CGLineCap lineCapStyle() const { return lineCap_; }
    void setLineCapStyle(CGLineCap cap) { lineCap_ = cap; }
    CGLineJoin lineJoinStyle() const { return lineJoin_; }
    void setLineJoinStyle(CGLineJoin join) { lineJoin_ = join; }
    CGFloat miterLimit() const { return miterLimit_; }
    void setMiterLimit(CGFloat limit) { miterLimit_ = limit; }
    bool usesEvenOddFillRule() const { return evenOdd_; }
    void setUsesEvenOddFillRule(bool evenOdd) { evenOdd_ = evenOdd; }
    // The pattern is copied. An empty pattern means stroke leaves the context's own dash in place.
    void setLineDash(const std::vector<CGFloat>& pattern, CGFloat phase) {
        dash_ = pattern;
        dashPhase_ = phase;
    }

    // Draw into, or clip, the current context with the path's settings.
    void fill() const;
    void stroke() const;
    void addClip() const;

    Ref<NSString> description() const override { return path_->description(); }
    Id copy() const override;

protected:
    // Protected, so objects are made through bezierPath or make.
    UIBezierPath() = default;

private:
    // Every object starts with its own empty path.
    Ref<CGMutablePath> path_ = CGMutablePath::path();
    CGFloat lineWidth_ = 1;
    CGLineCap lineCap_ = kCGLineCapButt;
    CGLineJoin lineJoin_ = kCGLineJoinMiter;
    CGFloat miterLimit_ = 10;
    bool evenOdd_ = false;
    std::vector<CGFloat> dash_;
    CGFloat dashPhase_ = 0;
};
