#pragma once
// Grows the layer to its full size (scale 1) while fading it in (opacity 1), both over the whole
// duration (0.2 s by default).

#include "Kestrel/Animation/KAnimationEffect.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerOpacityAnimation.h"

class KGrowAndFadeInAnimation : public KAnimationEffect<KSingleLayerSimultaneousMultipleAnimation> {
    K_ANIMATION_CLASS(KGrowAndFadeInAnimation, KSingleLayerSimultaneousMultipleAnimation)
    void init() override;

    const Ref<KSingleLayerTransformScaleAnimation>& growAnimation() const { return growAnimation_; }
    const Ref<KSingleLayerOpacityAnimation>& fadeInAnimation() const { return fadeInAnimation_; }

protected:
    KGrowAndFadeInAnimation() = default;
    void updateSubanimationOptions() override;

private:
    Ref<KSingleLayerTransformScaleAnimation> growAnimation_;
    Ref<KSingleLayerOpacityAnimation> fadeInAnimation_;
};
