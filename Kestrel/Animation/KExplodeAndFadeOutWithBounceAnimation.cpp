/*
 * Builds a sequential effect from a scale child (the bounce) and a nested explode-and-fade-out
 * effect. Each time updateSubanimationOptions runs, it splits the duration 2/7 to 5/7 between them
 * and forwards the two scale options, one to each child. It runs once from init and again after
 * every option change.
 */
#include "Kestrel/Animation/KExplodeAndFadeOutWithBounceAnimation.h"

#include "Kestrel/Animation/KAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerSequentialMultipleAnimation.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerTransformScaleAnimation.h"
#include "Platform/Foundation/NSLiterals.h"
#include "Platform/Foundation/NSString.h"
#include "Platform/Foundation/NSValue.h"

const Ref<NSString> KExplodeAndFadeOutWithBounceAnimationBounceAnimationScaleToOption = ns("KExplodeAndFadeOutWithBounceAnimationBounceAnimationScaleToOption");
const Ref<NSString> KExplodeAndFadeOutWithBounceAnimationExplodeAndFadeOutAnimationScaleToOption = ns("KExplodeAndFadeOutWithBounceAnimationExplodeAndFadeOutAnimationScaleToOption");

K_DEFINE_ANIMATION_CLASS(KExplodeAndFadeOutWithBounceAnimation)

namespace {
// The two shares sum to 1: with 0.4 s the bounce takes about 0.114 s and the explode-and-fade-out
// about 0.286 s.
constexpr double kBounceShare = 2.0 / 7.0, kExplodeAndFadeOutShare = 5.0 / 7.0;
}  // namespace

void KExplodeAndFadeOutWithBounceAnimation::init() {
    KSingleLayerSequentialMultipleAnimation::init();
    addOptions({KExplodeAndFadeOutWithBounceAnimationBounceAnimationScaleToOption,
                KExplodeAndFadeOutWithBounceAnimationExplodeAndFadeOutAnimationScaleToOption},
               NSValue::classObject());
    optionsStore()->addDefaultOptions(
        nsdict({{KExplodeAndFadeOutWithBounceAnimationBounceAnimationScaleToOption,
                 valueWithTransformScale(0.8f, 0.8f, 1)},
                {KExplodeAndFadeOutWithBounceAnimationExplodeAndFadeOutAnimationScaleToOption,
                 valueWithTransformScale(2, 2, 1)}}));
    bounceAnimation_ = KSingleLayerTransformScaleAnimation::animation();
    // The nested effect is itself a group, so the duration and scale set on it below are passed on
    // again to its own two children; both of them get the whole 0.286 s.
    explodeAndFadeOutAnimation_ = KExplodeAndFadeOutAnimation::animation();
    setEffectAnimations(nsarray({bounceAnimation_, explodeAndFadeOutAnimation_}));
}

void KExplodeAndFadeOutWithBounceAnimation::updateSubanimationOptions() {
    // Option changes during init can call this before both children exist.
    if (!bounceAnimation_ || !explodeAndFadeOutAnimation_) return;
    double duration = this->duration();
    bounceAnimation_->setDuration(duration * kBounceShare);
    bounceAnimation_->setValueForOption(
        valueForOption(KExplodeAndFadeOutWithBounceAnimationBounceAnimationScaleToOption),
        KSingleLayerTransformScaleAnimationScaleToOption);
    explodeAndFadeOutAnimation_->setDuration(duration * kExplodeAndFadeOutShare);
    // The outer scale option goes into the nested effect's own scale option, which that effect
    // then hands to its explode child.
    explodeAndFadeOutAnimation_->setValueForOption(
        valueForOption(KExplodeAndFadeOutWithBounceAnimationExplodeAndFadeOutAnimationScaleToOption),
        KExplodeAndFadeOutAnimationExplodeAnimationScaleToOption);
}
