#pragma once
// Changes the layer's bounds from "KSingleLayerBoundsAnimationBoundsFromOption" (else from the current
// bounds) to "KSingleLayerBoundsAnimationBoundsToOption" (required), and leaves the model at To.

#include "Kestrel/Animation/SingleLayer/KSingleLayerAnimation.h"

extern const Ref<NSString> KSingleLayerBoundsAnimationBoundsFromOption;
extern const Ref<NSString> KSingleLayerBoundsAnimationBoundsToOption;

class KSingleLayerBoundsAnimation : public KSingleLayerAnimation {
    K_ANIMATION_CLASS(KSingleLayerBoundsAnimation, KSingleLayerAnimation)
    void init() override;

protected:
    KSingleLayerBoundsAnimation() = default;
    void begin() override;
    void writeFinalValue() override;
};
