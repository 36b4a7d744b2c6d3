/*
 * Registers the eight Core Animation classes (layers, animations and the timing function) in one
 * registerClasses call, with every Core Animation header included so that each class is complete
 * where it is registered.
 */
#include "Platform/QuartzCore/QuartzCoreClasses.h"

#include "Platform/QuartzCore/CAAnimation.h"
#include "Platform/QuartzCore/CAAnimationEngine.h"
#include "Platform/QuartzCore/CALayer.h"
#include "Platform/QuartzCore/CAMediaTimingFunction.h"
#include "Platform/QuartzCore/CATransaction.h"
#include "Platform/QuartzCore/CATransform3D.h"
#include "Platform/QuartzCore/CAValueInterpolation.h"

void registerQuartzCoreClasses() {
    registerClasses<CALayer, CAShapeLayer, CAAnimation, CAPropertyAnimation, CABasicAnimation, CAKeyframeAnimation,
                    CAAnimationGroup, CAMediaTimingFunction>();
}
