/*
 * Interpolates, adds, subtracts and measures distance between animatable values held as Id:
 * numbers, NSValue-boxed points, sizes, rects and transforms, colors and paths.
 * CAInterpolateValues dispatches on the runtime types of both ends. It mixes numbers and geometry
 * component by component, mixes transforms through their decomposed parts, mixes colors as RGBA
 * and mixes paths point by point when their structures match. Any pair it cannot mix switches from
 * `from` to `to` at t = 0.5. combine applies a scalar operator per component for CAAddValues and
 * CASubtractValues, and returns nullptr for unsupported pairs. CADistanceBetweenValues measures
 * only numbers and points, and returns 0 for everything else.
 */
#include "Platform/QuartzCore/CAValueInterpolation.h"

#include <cmath>
#include <numbers>

#include "Platform/CoreGraphics/CGColor.h"
#include "Platform/CoreGraphics/CGPath.h"
#include "Platform/Foundation/NSNumber.h"
#include "Platform/Foundation/NSValue.h"
#include "Platform/QuartzCore/CATransform3D.h"

namespace {
CGFloat mix(CGFloat a, CGFloat b, double t) { return CGFloat(a + (b - a) * t); }
CGPoint mix(CGPoint a, CGPoint b, double t) { return {mix(a.x, b.x, t), mix(a.y, b.y, t)}; }
CGSize mix(CGSize a, CGSize b, double t) { return {mix(a.width, b.width, t), mix(a.height, b.height, t)}; }

CATransform3D mixTransforms(const CATransform3D& a, const CATransform3D& b, double t) {
    CATransformParts pa = CATransform3DDecompose(a), pb = CATransform3DDecompose(b);
    // Decompose's isAffine allows any m33 and m43, which are carried as scaleZ and translateZ, so
    // this branch loses nothing from such transforms.
    if (pa.isAffine && pb.isAffine) {
        // Turn the shorter way round.
        double delta = pb.rotation - pa.rotation;
        while (delta > std::numbers::pi) delta -= 2 * std::numbers::pi;
        while (delta < -std::numbers::pi) delta += 2 * std::numbers::pi;
        CATransformParts p;
        p.translateX = mix(pa.translateX, pb.translateX, t);
        p.translateY = mix(pa.translateY, pb.translateY, t);
        p.translateZ = mix(pa.translateZ, pb.translateZ, t);
        p.scaleX = mix(pa.scaleX, pb.scaleX, t);
        p.scaleY = mix(pa.scaleY, pb.scaleY, t);
        p.scaleZ = mix(pa.scaleZ, pb.scaleZ, t);
        // For example, going from 170° to -170° gives a raw delta of -340°, which wraps to +20°,
        // so t = 0.5 lands on 180° rather than 0°.
        p.rotation = CGFloat(pa.rotation + delta * t);
        p.shear = mix(pa.shear, pb.shear, t);
        return CATransform3DCompose(p);
    }
    // Transforms with perspective or cross-axis entries are mixed entry by entry across all
    // sixteen values.
    CATransform3D r;
    const CGFloat *pa2 = &a.m11, *pb2 = &b.m11;
    CGFloat* pr = &r.m11;
    for (int i = 0; i < 16; ++i) pr[i] = mix(pa2[i], pb2[i], t);
    return r;
}

Id mixValues(const Ref<NSValue>& a, const Ref<NSValue>& b, double t) {
    // Both boxes must hold the same type. Mismatched types fall through to the step at the end.
    if (a->holds<CGPoint>() && b->holds<CGPoint>()) return NSValue::valueWith(mix(a->CGPointValue(), b->CGPointValue(), t));
    if (a->holds<CGSize>() && b->holds<CGSize>()) return NSValue::valueWith(mix(a->CGSizeValue(), b->CGSizeValue(), t));
    if (a->holds<CGRect>() && b->holds<CGRect>()) {
        CGRect ra = a->CGRectValue(), rb = b->CGRectValue();
        return NSValue::valueWith(CGRect{mix(ra.origin, rb.origin, t), mix(ra.size, rb.size, t)});
    }
    if (a->holds<CATransform3D>() && b->holds<CATransform3D>()) {
        return NSValue::valueWith(mixTransforms(a->get<CATransform3D>(), b->get<CATransform3D>(), t));
    }
    if (a->holds<CGAffineTransform>() && b->holds<CGAffineTransform>()) {
        // Affine transforms go through the 3-D path, so they also get the shortest-rotation rule.
        auto m = mixTransforms(CATransform3DMakeAffineTransform(a->get<CGAffineTransform>()),
                               CATransform3DMakeAffineTransform(b->get<CGAffineTransform>()), t);
        return NSValue::valueWith(CATransform3DGetAffineTransform(m));
    }
    // Pairs that cannot be mixed return `a` while t is below 0.5 and `b` from 0.5 on.
    return t < 0.5 ? a : b;
}

Id mixColors(const Ref<CGColor>& a, const Ref<CGColor>& b, double t) {
    CGFloat ca[4] = {0, 0, 0, 0}, cb[4] = {0, 0, 0, 0};
    // A null color counts as transparent black; for example, null to opaque red at t = 0.5 gives
    // (0.5, 0, 0, 0.5). A color whose RGBA cannot be read makes the result step instead.
    bool okA = !a || a->getRGBA(ca), okB = !b || b->getRGBA(cb);
    if (!okA || !okB) return t < 0.5 ? a : b;
    return CGColorCreateGenericRGB(mix(ca[0], cb[0], t), mix(ca[1], cb[1], t), mix(ca[2], cb[2], t), mix(ca[3], cb[3], t));
}

Id mixPaths(const Ref<CGPath>& a, const Ref<CGPath>& b, double t) {
    const auto &ea = a->elements(), &eb = b->elements();
    // Paths mix only when both have the same number of elements with the same types in order;
    // otherwise the result steps.
    bool same = ea.size() == eb.size();
    for (size_t i = 0; same && i < ea.size(); ++i) same = ea[i].type == eb[i].type;
    if (!same) return t < 0.5 ? a : b;
    auto path = CGMutablePath::path();
    for (size_t i = 0; i < ea.size(); ++i) {
        CGPoint p[3];
        // The three slots cover the largest pointCount used here, the cubic curve.
        for (int k = 0; k < ea[i].pointCount(); ++k) p[k] = mix(ea[i].points[k], eb[i].points[k], t);
        switch (ea[i].type) {
            case kCGPathElementMoveToPoint: path->moveToPoint(nullptr, p[0]); break;
            case kCGPathElementAddLineToPoint: path->addLineToPoint(nullptr, p[0]); break;
            case kCGPathElementAddQuadCurveToPoint: path->addQuadCurveToPoint(nullptr, p[0], p[1]); break;
            case kCGPathElementAddCurveToPoint: path->addCurveToPoint(nullptr, p[0], p[1], p[2]); break;
            case kCGPathElementCloseSubpath: path->closeSubpath(); break;
        }
    }
    return path;
}

template <class F>
Id combine(const Id& a, const Id& b, F op) {
    auto na = as<NSNumber>(a), nb = as<NSNumber>(b);
    // Both numbers go through doubles, so the result is always a double NSNumber.
    if (na && nb) return NSNumber::numberWithDouble(op(na->doubleValue(), nb->doubleValue()));
    auto va = as<NSValue>(a), vb = as<NSValue>(b);
    // Values that are neither two numbers nor two boxed values cannot be combined.
    if (!va || !vb) return nullptr;
    if (va->holds<CGPoint>() && vb->holds<CGPoint>()) {
        CGPoint p = va->CGPointValue(), q = vb->CGPointValue();
        return NSValue::valueWith(CGPoint{CGFloat(op(p.x, q.x)), CGFloat(op(p.y, q.y))});
    }
    // A size added to a point moves it (an offset given as a size).
    if (va->holds<CGPoint>() && vb->holds<CGSize>()) {
        CGPoint p = va->CGPointValue();
        CGSize s = vb->CGSizeValue();
        return NSValue::valueWith(CGPoint{CGFloat(op(p.x, s.width)), CGFloat(op(p.y, s.height))});
    }
    if (va->holds<CGSize>() && vb->holds<CGSize>()) {
        CGSize p = va->CGSizeValue(), q = vb->CGSizeValue();
        return NSValue::valueWith(CGSize{CGFloat(op(p.width, q.width)), CGFloat(op(p.height, q.height))});
    }
    if (va->holds<CGRect>() && vb->holds<CGRect>()) {
        CGRect p = va->CGRectValue(), q = vb->CGRectValue();
        return NSValue::valueWith(CGRect{{CGFloat(op(p.origin.x, q.origin.x)), CGFloat(op(p.origin.y, q.origin.y))},
                                         {CGFloat(op(p.size.width, q.size.width)),
                                          CGFloat(op(p.size.height, q.size.height))}});
    }
    if (va->holds<CATransform3D>() && vb->holds<CATransform3D>()) {
        CATransform3D r;
        CATransform3D p = va->get<CATransform3D>(), q = vb->get<CATransform3D>();
        // Transforms add by concatenation; subtraction concatenates the inverse.
        bool adding = op(1.0, 1.0) == 2.0;
        // Adding applies p and then q; subtracting applies p and then the inverse of q. A singular
        // q is used as it is, because Invert returns its input.
        r = adding ? CATransform3DConcat(p, q) : CATransform3DConcat(p, CATransform3DInvert(q));
        return NSValue::valueWith(r);
    }
    // Any other pairing gives nullptr, including a size followed by a point, since only a point
    // followed by a size is accepted.
    return nullptr;
}
}  // namespace

Id CAInterpolateValues(const Id& from, const Id& to, double t) {
    // When either end is null, a color at the other end still mixes toward transparent black;
    // otherwise the result steps, and two nulls give null.
    if (!from || !to) {
        auto colorFrom = as<CGColor>(from), colorTo = as<CGColor>(to);
        if (colorFrom || colorTo) return mixColors(colorFrom, colorTo, t);
        return t < 0.5 ? from : to;
    }
    if (auto a = as<NSNumber>(from)) {
        // Numbers mix as doubles whatever their stored type.
        if (auto b = as<NSNumber>(to)) return NSNumber::numberWithDouble(a->doubleValue() + (b->doubleValue() - a->doubleValue()) * t);
    }
    if (auto a = as<NSValue>(from)) {
        if (auto b = as<NSValue>(to)) return mixValues(a, b, t);
    }
    if (auto a = as<CGColor>(from)) {
        if (auto b = as<CGColor>(to)) return mixColors(a, b, t);
    }
    if (auto a = as<CGPath>(from)) {
        if (auto b = as<CGPath>(to)) return mixPaths(a, b, t);
    }
    // Mismatched or unsupported types switch at t = 0.5.
    return t < 0.5 ? from : to;
}

Id CAAddValues(const Id& a, const Id& b) { return combine(a, b, [](double x, double y) { return x + y; }); }
Id CASubtractValues(const Id& a, const Id& b) { return combine(a, b, [](double x, double y) { return x - y; }); }

double CADistanceBetweenValues(const Id& a, const Id& b) {
    auto na = as<NSNumber>(a), nb = as<NSNumber>(b);
    // For numbers the distance is the absolute difference; for points it is the Euclidean length,
    // so (0, 0) to (3, 4) gives 5.
    if (na && nb) return std::fabs(nb->doubleValue() - na->doubleValue());
    auto va = as<NSValue>(a), vb = as<NSValue>(b);
    if (va && vb && va->holds<CGPoint>() && vb->holds<CGPoint>()) {
        CGPoint p = va->CGPointValue(), q = vb->CGPointValue();
        return std::hypot(double(q.x) - p.x, double(q.y) - p.y);
    }
    // Every other pairing, including null, reports a distance of zero.
    return 0;
}
