#pragma once
// Shrinks the layer a little (0.9), swells it (1.1) and shrinks it to almost nothing (0.01), one after
// another, over a third, a sixth and a half of the duration (0.6 s by default).

#include "Kestrel/Animation/KAnimationEffect.h"

class KShrinkWithDoubleBounceAnimation : public KAnimationEffect<KSingleLayerSequentialMultipleAnimation> {
    K_ANIMATION_CLASS(KShrinkWithDoubleBounceAnimation, KSingleLayerSequentialMultipleAnimation)
    void init() override;

    const Ref<KSingleLayerTransformScaleAnimation>& firstAnimation() const { return firstAnimation_; }
    const Ref<KSingleLayerTransformScaleAnimation>& secondAnimation() const { return secondAnimation_; }
    const Ref<KSingleLayerTransformScaleAnimation>& thirdAnimation() const { return thirdAnimation_; }

protected:
    KShrinkWithDoubleBounceAnimation() = default;
    void updateSubanimationOptions() override;

private:
    Ref<KSingleLayerTransformScaleAnimation> firstAnimation_, secondAnimation_, thirdAnimation_;
};
