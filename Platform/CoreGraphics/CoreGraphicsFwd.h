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
struct CGAffineTransform;

using CGColorSpaceRef = Ref<CGColorSpace>;
using CGColorRef = Ref<CGColor>;
using CGImageRef = Ref<CGImage>;
using CGPathRef = Ref<CGPath>;
using CGMutablePathRef = Ref<CGMutablePath>;
using CGContextRef = Ref<CGContext>;

enum CGBlendMode : int;
