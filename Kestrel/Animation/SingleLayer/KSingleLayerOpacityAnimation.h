#pragma once
// Fades the layer's opacity from "KSingleLayerOpacityAnimationOpacityFromOption" (else from the current
// opacity) to "KSingleLayerOpacityAnimationOpacityToOption" (1.0 by default), and leaves the model at To.

#include "Kestrel/Animation/SingleLayer/KSingleLayerAnimation.h"

extern const Ref<NSString> KSingleLayerOpacityAnimationOpacityFromOption;
extern const Ref<NSString> KSingleLayerOpacityAnimationOpacityToOption;

class KSingleLayerOpacityAnimation : public KSingleLayerAnimation {
    K_ANIMATION_CLASS(KSingleLayerOpacityAnimation, KSingleLayerAnimation)
    void init() override;

protected:
    KSingleLayerOpacityAnimation() = default;
    void begin() override;
    void writeFinalValue() override;
};
