#pragma once
// The names of the Core Animation stand-in without its definitions, for headers that only hold or pass
// layers and animations.

#include "Platform/CoreGraphics/CoreGraphicsFwd.h"

class CALayer;
class CAShapeLayer;
class CALayerDelegate;
struct CALayerState;
class CAAnimation;
class CAAnimationDelegate;
class CAPropertyAnimation;
class CABasicAnimation;
class CAKeyframeAnimation;
class CAAnimationGroup;
class CAMediaTimingFunction;
class CAAnimationEngine;
class CATransaction;
struct CATransform3D;
