/*
 * Registers the eight Core Animation classes in one registerClasses call so that each can be found
 * by name.
 */
#include "Platform/QuartzCore/QuartzCore.h"

void registerQuartzCoreClasses() {
    registerClasses<CALayer, CAShapeLayer, CAAnimation, CAPropertyAnimation, CABasicAnimation, CAKeyframeAnimation,
                    CAAnimationGroup, CAMediaTimingFunction>();
}
