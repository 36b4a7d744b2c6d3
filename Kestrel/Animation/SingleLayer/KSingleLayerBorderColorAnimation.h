#pragma once
// Recolours the layer's border from "KSingleLayerBorderColorAnimationBorderColorFromOption" to
// "KSingleLayerBorderColorAnimationBorderColorToOption" (UIColor; each one absent is the layer's current
// border colour), and leaves the model at To when To is set.

#include "Kestrel/Animation/SingleLayer/KSingleLayerAnimation.h"

inline const Ref<NSString> KSingleLayerBorderColorAnimationBorderColorFromOption =
    ns("KSingleLayerBorderColorAnimationBorderColorFromOption");
inline const Ref<NSString> KSingleLayerBorderColorAnimationBorderColorToOption =
    ns("KSingleLayerBorderColorAnimationBorderColorToOption");

class KSingleLayerBorderColorAnimation : public KSingleLayerAnimation {
    K_ANIMATION_CLASS(KSingleLayerBorderColorAnimation, KSingleLayerAnimation)
    void init() override;

protected:
    KSingleLayerBorderColorAnimation() = default;
    void begin() override;
    void writeFinalValue() override;
};
