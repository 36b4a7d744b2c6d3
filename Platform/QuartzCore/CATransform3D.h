#pragma once
// 3-D transforms of layers: row vectors times the matrix, as the platform has them (m41, m42, m43 are
// the translation).

#include <string>

#include "Platform/CoreGraphics/CGAffineTransform.h"
#include "Platform/Foundation/FoundationFwd.h"

struct CATransform3D {
    CGFloat m11 = 1, m12 = 0, m13 = 0, m14 = 0;
    CGFloat m21 = 0, m22 = 1, m23 = 0, m24 = 0;
    CGFloat m31 = 0, m32 = 0, m33 = 1, m34 = 0;
    CGFloat m41 = 0, m42 = 0, m43 = 0, m44 = 1;
    bool operator==(const CATransform3D&) const = default;
};

inline constexpr CATransform3D CATransform3DIdentity{};

bool CATransform3DIsIdentity(const CATransform3D& t);
bool CATransform3DEqualToTransform(const CATransform3D& a, const CATransform3D& b);
CATransform3D CATransform3DMakeTranslation(CGFloat tx, CGFloat ty, CGFloat tz);
CATransform3D CATransform3DMakeScale(CGFloat sx, CGFloat sy, CGFloat sz);
// A rotation by the angle (radians) about the axis; the identity for a zero axis.
CATransform3D CATransform3DMakeRotation(CGFloat angle, CGFloat x, CGFloat y, CGFloat z);
// a followed by b.
CATransform3D CATransform3DConcat(const CATransform3D& a, const CATransform3D& b);
// The translation, scale or rotation applied before the transform.
CATransform3D CATransform3DTranslate(const CATransform3D& t, CGFloat tx, CGFloat ty, CGFloat tz);
CATransform3D CATransform3DScale(const CATransform3D& t, CGFloat sx, CGFloat sy, CGFloat sz);
CATransform3D CATransform3DRotate(const CATransform3D& t, CGFloat angle, CGFloat x, CGFloat y, CGFloat z);
// The transform itself when it cannot be inverted.
CATransform3D CATransform3DInvert(const CATransform3D& t);
CATransform3D CATransform3DMakeAffineTransform(CGAffineTransform m);
bool CATransform3DIsAffine(const CATransform3D& t);
CGAffineTransform CATransform3DGetAffineTransform(const CATransform3D& t);

// The parts of a transform that animations interpolate: translation, scale, rotation about z and the
// x-y shear. Transforms that are not affine decompose with isAffine false.
struct CATransformParts {
    bool isAffine = true;
    CGFloat translateX = 0, translateY = 0, translateZ = 0;
    CGFloat scaleX = 1, scaleY = 1, scaleZ = 1;
    CGFloat rotation = 0;
    CGFloat shear = 0;
};
CATransformParts CATransform3DDecompose(const CATransform3D& t);
CATransform3D CATransform3DCompose(const CATransformParts& parts);

template <>
inline constexpr const char* NSTypeEncoding<CATransform3D> = "{CATransform3D=ffffffffffffffff}";
template <>
struct NSValueType<CATransform3D> {
    static constexpr const char* name = "CATransform3D";
    static std::string describe(const CATransform3D& t);
};
Ref<NSValue> valueWithCATransform3D(const CATransform3D& t);
