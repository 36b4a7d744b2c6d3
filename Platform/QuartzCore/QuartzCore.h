#pragma once
// Everything of the Core Animation stand-in.

#include "Platform/QuartzCore/CAAnimation.h"
#include "Platform/QuartzCore/CAAnimationEngine.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/QuartzCore/CAMediaTimingFunction.h"
#include "Platform/QuartzCore/CATransaction.h"
#include "Platform/QuartzCore/CATransform3D.h"
#include "Platform/QuartzCore/CAValueInterpolation.h"

// Makes the records of the Core Animation classes so that NSClassFromString finds them.
void registerQuartzCoreClasses();
