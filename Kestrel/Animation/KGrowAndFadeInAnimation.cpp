/*
 * Builds a simultaneous effect that scales the layer to 1 and fades it to opacity 1, with both
 * children taking the effect's whole duration.
 */
#include "Kestrel/Animation/KGrowAndFadeInAnimation.h"

#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerSimultaneousMultipleAnimation.h"
#include "Platform/Foundation/NSLiterals.h"

K_DEFINE_ANIMATION_CLASS(KGrowAndFadeInAnimation)

void KGrowAndFadeInAnimation::init() {
    KSingleLayerSimultaneousMultipleAnimation::init();
    growAnimation_ = scaleAnimation(1, 1, 1);
    fadeInAnimation_ = KSingleLayerOpacityAnimation::animation();
    fadeInAnimation_->setValueForOption(ns(1.0), KSingleLayerOpacityAnimationOpacityToOption);
    setEffectAnimations(nsarray({growAnimation_, fadeInAnimation_}));
}

void KGrowAndFadeInAnimation::updateSubanimationOptions() {
    // The effect has no options of its own, so only the duration is passed on to the children.
    if (!growAnimation_ || !fadeInAnimation_) return;
    growAnimation_->setDuration(duration());
    fadeInAnimation_->setDuration(duration());
}
