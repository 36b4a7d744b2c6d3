#pragma once
// Moves the layer's position along "KSingleLayerPathAnimationPathOption" (a UIBezierPath) at an even
// speed, and leaves the model's position at the path's end. Without a path nothing moves.

#include "Kestrel/Animation/SingleLayer/KSingleLayerAnimation.h"

extern const Ref<NSString> KSingleLayerPathAnimationPathOption;

class KSingleLayerPathAnimation : public KSingleLayerAnimation {
    K_ANIMATION_CLASS(KSingleLayerPathAnimation, KSingleLayerAnimation)
    void init() override;

protected:
    KSingleLayerPathAnimation() = default;
    void begin() override;
    void writeFinalValue() override;
};
