/*
 * Moves the layer's position along a UIBezierPath with a keyframe animation on "position". begin()
 * builds the animation with the path's CGPath and a linear timing function. writeFinalValue() sets
 * the model position to the path's current point.
 */
#include "Kestrel/Animation/SingleLayer/KSingleLayerPathAnimation.h"

#include "Kestrel/Animation/KAnimation.h"
#include "Platform/CoreGraphics/CGPath.h"
#include "Platform/Foundation/NSObject.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/QuartzCore/CAAnimation.h"
#include "Platform/QuartzCore/CAMediaTimingFunction.h"
#include "Platform/UIKit/UIBezierPath.h"

const Ref<NSString> KSingleLayerPathAnimationPathOption = ns("KSingleLayerPathAnimationPathOption");

K_DEFINE_ANIMATION_CLASS(KSingleLayerPathAnimation)

void KSingleLayerPathAnimation::init() {
    KSingleLayerAnimation::init();
    addOptions({KSingleLayerPathAnimationPathOption}, UIBezierPath::classObject());
}

void KSingleLayerPathAnimation::begin() {
    auto animation = CAKeyframeAnimation::animationWithKeyPath(ns("position"));
    animation->setDuration(duration());
    // Without a UIBezierPath option the keyframe animation runs with no path, and the model
    // position is left unchanged at the end.
    if (auto path = as<UIBezierPath>(valueForOption(KSingleLayerPathAnimationPathOption))) {
        animation->setPath(path->CGPath());
    }
    animation->setTimingFunction(CAMediaTimingFunction::functionWithName(kCAMediaTimingFunctionLinear));
    runCoreAnimation(animation);
}

void KSingleLayerPathAnimation::writeFinalValue() {
    if (auto path = as<UIBezierPath>(valueForOption(KSingleLayerPathAnimationPathOption))) {
        layer()->setPosition(path->currentPoint());
    }
}
