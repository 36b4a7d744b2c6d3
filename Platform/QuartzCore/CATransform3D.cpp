/*
 * Implements 4×4 row-vector transforms whose sixteen CGFloat fields are read as one row-major
 * array starting at m11. load and store copy these fields to and from a double matrix, so that
 * products and inversion run in double precision. The Make functions build translation, scale and
 * rotation matrices. Translate, Scale and Rotate place such a matrix before an existing transform
 * through Concat. Decompose and Compose convert the x-y part to and from translation, scale,
 * rotation and shear, which is the form used for interpolation. The file also converts to and from
 * CGAffineTransform and supports NSValue boxing and text description.
 */
#include "Platform/QuartzCore/CATransform3D.h"

#include <cmath>
#include <cstdio>

#include "Platform/Foundation/NSValue.h"

namespace {
using Matrix = double[4][4];

void load(const CATransform3D& t, Matrix m) {
    const CGFloat* p = &t.m11;
    // Flat index i maps to row i/4 and column i%4; for example, i = 13 is m42, the y translation.
    for (int i = 0; i < 16; ++i) m[i / 4][i % 4] = p[i];
}

CATransform3D store(const Matrix m) {
    CATransform3D t;
    CGFloat* p = &t.m11;
    // The double results are narrowed back to CGFloat.
    for (int i = 0; i < 16; ++i) p[i] = static_cast<CGFloat>(m[i / 4][i % 4]);
    return t;
}
}  // namespace

std::string NSValueType<CATransform3D>::describe(const CATransform3D& t) {
    std::string text = "CATransform3D: [";
    const CGFloat* p = &t.m11;
    for (int i = 0; i < 16; ++i) {
        char buffer[32];
        // Entries print in row order with %g, separated by commas.
        std::snprintf(buffer, sizeof buffer, "%s%g", i ? ", " : "", double(p[i]));
        text += buffer;
    }
    return text + "]";
}

// The comparison is exact and field by field, so any rounding error makes a transform count as
// non-identity.
bool CATransform3DIsIdentity(const CATransform3D& t) { return t == CATransform3DIdentity; }
bool CATransform3DEqualToTransform(const CATransform3D& a, const CATransform3D& b) { return a == b; }

CATransform3D CATransform3DMakeTranslation(CGFloat tx, CGFloat ty, CGFloat tz) {
    CATransform3D t;
    // t starts as the identity, so only the bottom row's translation entries change.
    t.m41 = tx, t.m42 = ty, t.m43 = tz;
    return t;
}

CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz) {
    CATransform3D t;
    t.m11 = sx, t.m22 = sy, t.m33 = sz;
    return t;
}

CATransform3D CATransform3DMakeRotation(CGFloat angle, CGFloat x, CGFloat y, CGFloat z) {
    double length = std::sqrt(double(x) * x + double(y) * y + double(z) * z);
    if (length == 0) return CATransform3DIdentity;
    // The axis is normalised, so its length does not scale the result; for example, axis (0, 0, 5)
    // acts like (0, 0, 1).
    double ux = x / length, uy = y / length, uz = z / length;
    double c = std::cos(angle), s = std::sin(angle), k = 1 - c;
    // The axis-angle matrix in row-vector form. For a rotation of π/2 about z, c = 0 and s = 1, so
    // the rows are (0, 1, 0) and (-1, 0, 0), and the vector (1, 0, 0) maps to (0, 1, 0).
    Matrix m = {{c + ux * ux * k, ux * uy * k + uz * s, ux * uz * k - uy * s, 0},
                {uy * ux * k - uz * s, c + uy * uy * k, uy * uz * k + ux * s, 0},
                {uz * ux * k + uy * s, uz * uy * k - ux * s, c + uz * uz * k, 0},
                {0, 0, 0, 1}};
    return store(m);
}

CATransform3D CATransform3DConcat(const CATransform3D& a, const CATransform3D& b) {
    Matrix ma, mb, r;
    load(a, ma);
    load(b, mb);
    // Computes r = a·b; with row vectors, v·a·b applies a first.
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            r[i][j] = 0;
            for (int k = 0; k < 4; ++k) r[i][j] += ma[i][k] * mb[k][j];
        }
    }
    return store(r);
}

CATransform3D CATransform3DTranslate(const CATransform3D& t, CGFloat tx, CGFloat ty, CGFloat tz) {
    // The new matrix is on the left, so it acts on points before t does.
    return CATransform3DConcat(CATransform3DMakeTranslation(tx, ty, tz), t);
}
CATransform3D CATransform3DScale(const CATransform3D& t, CGFloat sx, CGFloat sy, CGFloat sz) {
    return CATransform3DConcat(CATransform3DMakeScale(sx, sy, sz), t);
}
CATransform3D CATransform3DRotate(const CATransform3D& t, CGFloat angle, CGFloat x, CGFloat y, CGFloat z) {
    return CATransform3DConcat(CATransform3DMakeRotation(angle, x, y, z), t);
}

CATransform3D CATransform3DInvert(const CATransform3D& t) {
    // Gauss-Jordan elimination with partial pivoting.
    Matrix a, inverse = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    load(t, a);
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int row = col + 1; row < 4; ++row) {
            // Picks the row with the largest magnitude in this column to limit rounding error.
            if (std::fabs(a[row][col]) > std::fabs(a[pivot][col])) pivot = row;
        }
        // A pivot below 1e-12 in absolute size marks the matrix as singular, and the input is
        // returned unchanged.
        if (std::fabs(a[pivot][col]) < 1e-12) return t;
        for (int j = 0; j < 4; ++j) {
            // Rows are swapped in both matrices, so inverse records the same row operations as a.
            std::swap(a[col][j], a[pivot][j]);
            std::swap(inverse[col][j], inverse[pivot][j]);
        }
        // Dividing by the pivot sets a[col][col] to 1.
        double d = a[col][col];
        for (int j = 0; j < 4; ++j) {
            a[col][j] /= d;
            inverse[col][j] /= d;
        }
        // Every other row, above and below, is cleared in this column, so a ends as the identity
        // and inverse ends as the inverse of t.
        for (int row = 0; row < 4; ++row) {
            if (row == col) continue;
            double f = a[row][col];
            for (int j = 0; j < 4; ++j) {
                a[row][j] -= f * a[col][j];
                inverse[row][j] -= f * inverse[col][j];
            }
        }
    }
    return store(inverse);
}

CATransform3D CATransform3DMakeAffineTransform(CGAffineTransform m) {
    CATransform3D t;
    // The affine a, b, c and d fill the top-left 2×2 block, tx and ty fill the translation row,
    // and z stays untouched.
    t.m11 = m.a, t.m12 = m.b, t.m21 = m.c, t.m22 = m.d, t.m41 = m.tx, t.m42 = m.ty;
    return t;
}

bool CATransform3DIsAffine(const CATransform3D& t) {
    // Stricter than Decompose's isAffine: this also requires m33 = 1 and m43 = 0.
    return t.m13 == 0 && t.m14 == 0 && t.m23 == 0 && t.m24 == 0 && t.m31 == 0 && t.m32 == 0 && t.m33 == 1 &&
           t.m34 == 0 && t.m43 == 0 && t.m44 == 1;
}

CGAffineTransform CATransform3DGetAffineTransform(const CATransform3D& t) {
    // Entries outside the 2×2 block and the x-y translation are dropped without any check.
    return {t.m11, t.m12, t.m21, t.m22, t.m41, t.m42};
}

CATransformParts CATransform3DDecompose(const CATransform3D& t) {
    CATransformParts parts;
    // m33 and m43 are not tested here, because they carry over as scaleZ and translateZ.
    parts.isAffine = t.m13 == 0 && t.m14 == 0 && t.m23 == 0 && t.m24 == 0 && t.m31 == 0 && t.m32 == 0 &&
                     t.m34 == 0 && t.m44 == 1;
    parts.translateX = t.m41, parts.translateY = t.m42, parts.translateZ = t.m43;
    parts.scaleZ = t.m33;
    // The 2-D part: rotation, then shear, then scale, as in m = scale * shear * rotation (row vectors).
    double a = t.m11, b = t.m12, c = t.m21, d = t.m22;
    // scaleX is the length of the first row.
    double sx = std::sqrt(a * a + b * b);
    // When the first row is zero, rotation and shear keep their defaults of 0 and only the second
    // row's length survives.
    if (sx == 0) {
        parts.scaleX = 0;
        parts.scaleY = CGFloat(std::sqrt(c * c + d * d));
        return parts;
    }
    double rotation = std::atan2(b, a);
    double ca = a / sx, sa = b / sx;
    // Projects the second row onto the rotated axes. For a rotation of π/2, (a, b, c, d) = (0, 1,
    // -1, 0) gives sx = 1, shear = 0 and sy = 1. A reflection gives a negative sy.
    double shear = (c * ca + d * sa);
    double sy = -c * sa + d * ca;
    parts.scaleX = CGFloat(sx);
    parts.scaleY = CGFloat(sy);
    parts.rotation = CGFloat(rotation);
    // Shear is stored relative to scaleY, and as 0 when scaleY is zero.
    parts.shear = sy != 0 ? CGFloat(shear / sy) : 0;
    return parts;
}

CATransform3D CATransform3DCompose(const CATransformParts& p) {
    double c = std::cos(p.rotation), s = std::sin(p.rotation);
    // Rows: [sx, 0] * R and [sy * shear, sy] * R, with R the rotation rows [c, s], [-s, c].
    CATransform3D t;
    // This inverts Decompose: for the π/2 example it rebuilds m11 = 0, m12 = 1, m21 = -1 and m22 =
    // 0. Entries that are not set remain at the identity.
    t.m11 = CGFloat(p.scaleX * c);
    t.m12 = CGFloat(p.scaleX * s);
    t.m21 = CGFloat(p.scaleY * (p.shear * c - s));
    t.m22 = CGFloat(p.scaleY * (p.shear * s + c));
    t.m33 = p.scaleZ;
    t.m41 = p.translateX, t.m42 = p.translateY, t.m43 = p.translateZ;
    return t;
}

// Boxes the transform through the NSValueType specialisation in the header.
Ref<NSValue> valueWithCATransform3D(const CATransform3D& t) { return NSValue::valueWith(t); }
