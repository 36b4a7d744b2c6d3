/*
 * Implements affine transforms in the row-vector form x' = a x + c y + tx. It covers translation,
 * scale and rotation constructors, composition, inversion, and applying a transform to points,
 * sizes and rectangles. Translate, scale and rotate each build a basic transform and concatenate
 * it before the given one, and the text form feeds NSValue descriptions.
 */
#include "Platform/CoreGraphics/CGAffineTransform.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "Platform/CoreGraphics/CGGeometry.h"

CGAffineTransform CGAffineTransformMakeTranslation(CGFloat tx, CGFloat ty) { return {1, 0, 0, 1, tx, ty}; }
CGAffineTransform CGAffineTransformMakeScale(CGFloat sx, CGFloat sy) { return {sx, 0, 0, sy, 0, 0}; }

CGAffineTransform CGAffineTransformMakeRotation(CGFloat angle) {
    CGFloat s = std::sin(angle), c = std::cos(angle);
    // Positive angles turn the x axis toward positive y: at angle π/2 the point (1,0) maps to
    // (0,1).
    return {c, s, -s, c, 0, 0};
}

CGAffineTransform CGAffineTransformConcat(CGAffineTransform t1, CGAffineTransform t2) {
    // This is the product t1·t2 in row-vector form, so t1 acts first. Translating by (1,0) and
    // then scaling by 2 sends (0,0) to (2,0).
    return {t1.a * t2.a + t1.b * t2.c,           t1.a * t2.b + t1.b * t2.d,
            t1.c * t2.a + t1.d * t2.c,           t1.c * t2.b + t1.d * t2.d,
            t1.tx * t2.a + t1.ty * t2.c + t2.tx, t1.tx * t2.b + t1.ty * t2.d + t2.ty};
}

CGAffineTransform CGAffineTransformTranslate(CGAffineTransform t, CGFloat tx, CGFloat ty) {
    // The new step comes first in Concat, so it acts in t's own space. Translating a 2× scale by
    // (1,0) moves output points by 2.
    return CGAffineTransformConcat(CGAffineTransformMakeTranslation(tx, ty), t);
}
CGAffineTransform CGAffineTransformScale(CGAffineTransform t, CGFloat sx, CGFloat sy) {
    return CGAffineTransformConcat(CGAffineTransformMakeScale(sx, sy), t);
}
CGAffineTransform CGAffineTransformRotate(CGAffineTransform t, CGFloat angle) {
    return CGAffineTransformConcat(CGAffineTransformMakeRotation(angle), t);
}

CGAffineTransform CGAffineTransformInvert(CGAffineTransform t) {
    // The determinant is computed in double to limit cancellation in float components.
    double det = double(t.a) * t.d - double(t.b) * t.c;
    // A singular transform, such as a scale by 0, comes back unchanged instead of inverted.
    if (det == 0) return t;
    double a = t.d / det, b = -t.b / det, c = -t.c / det, d = t.a / det;
    // The inverse translation is the original translation, mapped through the inverted linear part
    // and negated.
    return {CGFloat(a), CGFloat(b), CGFloat(c), CGFloat(d), CGFloat(-(t.tx * a + t.ty * c)),
            CGFloat(-(t.tx * b + t.ty * d))};
}

CGPoint CGPointApplyAffineTransform(CGPoint p, CGAffineTransform t) {
    return {t.a * p.x + t.c * p.y + t.tx, t.b * p.x + t.d * p.y + t.ty};
}

CGSize CGSizeApplyAffineTransform(CGSize s, CGAffineTransform t) {
    // Sizes are treated as vectors, so translation is left out and a size can come back negative
    // under rotation or a flip.
    return {t.a * s.width + t.c * s.height, t.b * s.width + t.d * s.height};
}

CGRect CGRectApplyAffineTransform(CGRect rect, CGAffineTransform t) {
    // A null rectangle is returned as it is. A rectangle with a negative size is standardized
    // first so that its corners are correct.
    if (CGRectIsNull(rect)) return rect;
    rect = CGRectStandardize(rect);
    CGPoint corners[4] = {rect.origin,
                          {rect.origin.x + rect.size.width, rect.origin.y},
                          {rect.origin.x, rect.origin.y + rect.size.height},
                          {rect.origin.x + rect.size.width, rect.origin.y + rect.size.height}};
    CGFloat minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY;
    for (CGPoint corner : corners) {
        CGPoint p = CGPointApplyAffineTransform(corner, t);
        minX = std::min(minX, p.x);
        minY = std::min(minY, p.y);
        maxX = std::max(maxX, p.x);
        maxY = std::max(maxY, p.y);
    }
    // A 2×1 rectangle at the origin rotated by π/2 gives corners with x from -1 to 0 and y from 0
    // to 2, so the result has origin (-1,0) and size 1×2.
    return {{minX, minY}, {maxX - minX, maxY - minY}};
}

std::string NSStringFromCGAffineTransformText(CGAffineTransform t) {
    char buffer[160];
    // %g keeps the text short; the identity prints as [1, 0, 0, 1, 0, 0].
    std::snprintf(buffer, sizeof buffer, "[%g, %g, %g, %g, %g, %g]", double(t.a), double(t.b), double(t.c), double(t.d),
                  double(t.tx), double(t.ty));
    return buffer;
}

std::string NSValueType<CGAffineTransform>::describe(const CGAffineTransform& v) {
    return "CGAffineTransform: " + NSStringFromCGAffineTransformText(v);
}
