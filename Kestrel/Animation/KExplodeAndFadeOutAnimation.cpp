/*
 * Builds the explode-and-fade-out effect. init adds the scale option with its default, makes a
 * scale child and an opacity child aimed at 0, and hands both to the simultaneous group.
 * updateSubanimationOptions then gives each child the whole duration and passes the scale option
 * down, and it runs again after every option change.
 */
#include "Kestrel/Animation/KExplodeAndFadeOutAnimation.h"

#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerSimultaneousMultipleAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerTransformScaleAnimation.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"

const Ref<NSString> KExplodeAndFadeOutAnimationExplodeAnimationScaleToOption = ns("KExplodeAndFadeOutAnimationExplodeAnimationScaleToOption");

K_DEFINE_ANIMATION_CLASS(KExplodeAndFadeOutAnimation)

void KExplodeAndFadeOutAnimation::init() {
    KSingleLayerSimultaneousMultipleAnimation::init();
    addOptions({KExplodeAndFadeOutAnimationExplodeAnimationScaleToOption}, NSValue::classObject());
    optionsStore()->addDefaultOptions(nsdict(
        {{KExplodeAndFadeOutAnimationExplodeAnimationScaleToOption, valueWithTransformScale(2, 2, 1)}}));
    explodeAnimation_ = KSingleLayerTransformScaleAnimation::animation();
    fadeOutAnimation_ = KSingleLayerOpacityAnimation::animation();
    fadeOutAnimation_->setValueForOption(ns(0.0), KSingleLayerOpacityAnimationOpacityToOption);
    setEffectAnimations(nsarray({explodeAnimation_, fadeOutAnimation_}));
}

void KExplodeAndFadeOutAnimation::updateSubanimationOptions() {
    // The effect's change handler calls this for any option change, and such changes can arrive
    // while init is still running, before both children exist.
    if (!explodeAnimation_ || !fadeOutAnimation_) return;
    explodeAnimation_->setDuration(duration());
    // The scale is read from the effect's own option each time, so a new value set on the effect
    // reaches the explode child at once.
    explodeAnimation_->setValueForOption(
        valueForOption(KExplodeAndFadeOutAnimationExplodeAnimationScaleToOption),
        KSingleLayerTransformScaleAnimationScaleToOption);
    fadeOutAnimation_->setDuration(duration());
}
