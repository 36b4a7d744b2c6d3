#pragma once
// Recolours the layer's border from "KSingleLayerBorderColorAnimationBorderColorFromOption" to
// "KSingleLayerBorderColorAnimationBorderColorToOption" (UIColor; each one absent is the layer's current
// border colour), and leaves the model at To when To is set.

#include "Kestrel/Animation/SingleLayer/KSingleLayerAnimation.h"

extern const Ref<NSString> KSingleLayerBorderColorAnimationBorderColorFromOption;
extern const Ref<NSString> KSingleLayerBorderColorAnimationBorderColorToOption;

class KSingleLayerBorderColorAnimation : public KSingleLayerAnimation {
    K_ANIMATION_CLASS(KSingleLayerBorderColorAnimation, KSingleLayerAnimation)
    void init() override;

protected:
    KSingleLayerBorderColorAnimation() = default;
    void begin() override;
    void writeFinalValue() override;
};
