#pragma once
// Scales the layer up to "KExplodeAndFadeOutAnimationExplodeAnimationScaleToOption" ({2, 2, 1} by
// default) while fading it out (opacity 0), both over the whole duration (0.2 s by default).

#include "Kestrel/Animation/KAnimationEffect.h"
#include "Kestrel/Animation/SingleLayer/KSingleLayerOpacityAnimation.h"

extern const Ref<NSString> KExplodeAndFadeOutAnimationExplodeAnimationScaleToOption;

class KExplodeAndFadeOutAnimation : public KAnimationEffect<KSingleLayerSimultaneousMultipleAnimation> {
    K_ANIMATION_CLASS(KExplodeAndFadeOutAnimation, KSingleLayerSimultaneousMultipleAnimation)
    void init() override;

    const Ref<KSingleLayerTransformScaleAnimation>& explodeAnimation() const { return explodeAnimation_; }
    const Ref<KSingleLayerOpacityAnimation>& fadeOutAnimation() const { return fadeOutAnimation_; }

protected:
    KExplodeAndFadeOutAnimation() = default;
    void updateSubanimationOptions() override;

private:
    Ref<KSingleLayerTransformScaleAnimation> explodeAnimation_;
    Ref<KSingleLayerOpacityAnimation> fadeOutAnimation_;
};
