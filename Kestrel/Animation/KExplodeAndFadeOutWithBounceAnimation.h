#pragma once
// Shrinks the layer a little (a bounce to
// "KExplodeAndFadeOutWithBounceAnimationBounceAnimationScaleToOption", {0.8, 0.8, 1} by default) over
// 2/7 of the duration, then explodes and fades it out (KExplodeAndFadeOutAnimation, to
// "KExplodeAndFadeOutWithBounceAnimationExplodeAndFadeOutAnimationScaleToOption", {2, 2, 1} by default)
// over the other 5/7 (0.4 s in all by default).

#include "Kestrel/Animation/KExplodeAndFadeOutAnimation.h"

extern const Ref<NSString> KExplodeAndFadeOutWithBounceAnimationBounceAnimationScaleToOption;
extern const Ref<NSString> KExplodeAndFadeOutWithBounceAnimationExplodeAndFadeOutAnimationScaleToOption;

class KExplodeAndFadeOutWithBounceAnimation
    : public KAnimationEffect<KSingleLayerSequentialMultipleAnimation> {
    K_ANIMATION_CLASS(KExplodeAndFadeOutWithBounceAnimation, KSingleLayerSequentialMultipleAnimation)
    void init() override;

    const Ref<KSingleLayerTransformScaleAnimation>& bounceAnimation() const { return bounceAnimation_; }
    const Ref<KExplodeAndFadeOutAnimation>& explodeAndFadeOutAnimation() const {
        return explodeAndFadeOutAnimation_;
    }

protected:
    KExplodeAndFadeOutWithBounceAnimation() = default;
    void updateSubanimationOptions() override;

private:
    Ref<KSingleLayerTransformScaleAnimation> bounceAnimation_;
    Ref<KExplodeAndFadeOutAnimation> explodeAndFadeOutAnimation_;
};
