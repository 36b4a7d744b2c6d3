#pragma once
// Everything of the Core Animation stand-in.

#include "Platform/QuartzCore/CAAnimation.h"
#include "Platform/QuartzCore/CAAnimationEngine.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/QuartzCore/CAMediaTimingFunction.h"
#include "Platform/QuartzCore/CATransaction.h"
#include "Platform/QuartzCore/CATransform3D.h"
#include "Platform/QuartzCore/CAValueInterpolation.h"
#include "Platform/QuartzCore/QuartzCoreClasses.h"
