#pragma once
// Grows the layer past its size (1.1), back under it (0.9) and to its size (1.0), one after another,
// over a half, a sixth and a third of the duration (0.6 s by default).

#include "Kestrel/Animation/KAnimationEffect.h"

class KGrowWithDoubleBounceAnimation : public KAnimationEffect<KSingleLayerSequentialMultipleAnimation> {
    K_ANIMATION_CLASS(KGrowWithDoubleBounceAnimation, KSingleLayerSequentialMultipleAnimation)
    void init() override;

    const Ref<KSingleLayerTransformScaleAnimation>& firstAnimation() const { return firstAnimation_; }
    const Ref<KSingleLayerTransformScaleAnimation>& secondAnimation() const { return secondAnimation_; }
    const Ref<KSingleLayerTransformScaleAnimation>& thirdAnimation() const { return thirdAnimation_; }

protected:
    KGrowWithDoubleBounceAnimation() = default;
    void updateSubanimationOptions() override;

private:
    Ref<KSingleLayerTransformScaleAnimation> firstAnimation_, secondAnimation_, thirdAnimation_;
};
