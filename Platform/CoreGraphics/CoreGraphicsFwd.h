#pragma once
// The names of the Core Graphics stand-in without its definitions: its classes, the reference aliases the
// platform's functions take, and the plain geometry values, for headers that only hold or pass them.

#include "Platform/Foundation/FoundationFwd.h"
#include "Platform/System/GeometryTypes.h"

class CGColorSpace;
class CGColor;
class CGImage;
class CGPath;
class CGMutablePath;
class CGContext;
class CGGradient;
class CGPattern;
struct CGAffineTransform;

using CGColorSpaceRef = Ref<CGColorSpace>;
using CGColorRef = Ref<CGColor>;
using CGImageRef = Ref<CGImage>;
using CGPathRef = Ref<CGPath>;
using CGMutablePathRef = Ref<CGMutablePath>;
using CGContextRef = Ref<CGContext>;
using CGGradientRef = Ref<CGGradient>;
using CGPatternRef = Ref<CGPattern>;

enum CGBlendMode : int;
